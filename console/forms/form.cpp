#include "form.h"

#include "application.h"
#include "controls.h"
#include "screen.h"

TForm::TForm(const char *className, const std::string &caption, Bounds bounds, FontFace font)
{
    WNDCLASSEXA windowClass{};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = className;
    RegisterWindowClass(windowClass);
    font_ =
        CreateFontA(-ScaleToScreen(font.height), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, font.name);
    try {
        window_ = CreateWindowOrRaise(0, className, caption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                      KeptOnScreen(ScaleToScreen(bounds)), nullptr, this);
    } catch (...) {
        // No destructor runs for a form that was never made.
        DeleteObject(font_);
        throw;
    }
}

TForm::~TForm()
{
    if (window_ != nullptr) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    DeleteObject(font_);
}

std::string TForm::Caption() const { return ReadWindowText(window_); }

void TForm::Show()
{
    // The focus rectangle starts hidden or shown as the last input was the
    // mouse or the keyboard, as the dialog manager starts a dialog.
    SendMessageW(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, 0), 0);
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
}

void TForm::Close() { SendMessageW(window_, WM_CLOSE, 0, 0); }

bool TForm::DialogKey(const MSG &message)
{
    // No dialog manager: the form asks the control which keys it takes, as
    // the dialog manager asks (WM_GETDLGCODE, with the message, so that a
    // multi-line edit behaves as in a dialog and hands Tab back to the form).
    if ((message.message != WM_KEYDOWN && message.message != WM_KEYUP) || window_ == nullptr ||
        (message.hwnd != window_ && !IsChild(window_, message.hwnd)))
        return false;
    // Esc never reaches a control, down or up: there is no cancel button,
    // a single-line edit would beep, and a multi-line edit would close the
    // window, as it closes a dialog.
    if (message.wParam == VK_ESCAPE)
        return true;
    if (message.message != WM_KEYDOWN)
        return false;
    const LRESULT code = SendMessageW(message.hwnd, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&message));
    switch (message.wParam) {
    case VK_TAB:
        if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))
            return false;
        FocusNextControl(message.hwnd, GetKeyState(VK_SHIFT) < 0);
        return true;
    case VK_RETURN:
        if (code & DLGC_WANTALLKEYS)
            return false;
        // A focused button is pressed, once per press: a held key's repeats
        // do not press it again. It notifies as a click would, without a
        // click's mouse capture. There is no default button: elsewhere Enter
        // does nothing, as the console has no one action to take.
        if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && (message.lParam & (1 << 30)) == 0)
            SendMessageW(window_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(message.hwnd), BN_CLICKED),
                         reinterpret_cast<LPARAM>(message.hwnd));
        return true;
    }
    return false;
}

void TForm::FocusNextControl(HWND from, bool backwards)
{
    HWND next = GetNextDlgTabItem(window_, IsChild(window_, from) ? from : nullptr, backwards);
    if (next == nullptr)
        return;
    // The focus was moved by the keyboard: from now on the focus rectangle
    // shows, as the dialog manager shows it after Tab.
    SendMessageW(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    // An edit entered by Tab has its text selected, unless it takes every
    // key (the memo), whose caret stays where it was, as the framework
    // leaves a memo's.
    const LRESULT code = SendMessageW(next, WM_GETDLGCODE, 0, 0);
    if ((code & DLGC_HASSETSEL) && !(code & DLGC_WANTALLKEYS))
        SendMessageW(next, EM_SETSEL, 0, -1);
    SetFocus(next);
}

void TForm::DoCreate()
{
    Application.Guard([this] { Raise(OnCreate, this); });
}

LRESULT CALLBACK TForm::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto *form = static_cast<TForm *>(reinterpret_cast<CREATESTRUCTA *>(lParam)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto *form = reinterpret_cast<TForm *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (form == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    return form->Dispatch(message, wParam, lParam);
}

LRESULT TForm::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // Reflected: the control that sent it handles its own notification.
        if (TControl *control = TControl::Of(reinterpret_cast<HWND>(lParam))) {
            bool handled = false;
            Application.Guard([&] { handled = control->OnReflectedCommand(HIWORD(wParam)); });
            if (handled)
                return 0;
        }
        break;
    case WM_HSCROLL:
        if (TControl *control = TControl::Of(reinterpret_cast<HWND>(lParam))) {
            bool handled = false;
            Application.Guard([&] { handled = control->OnReflectedScroll(LOWORD(wParam)); });
            if (handled)
                return 0;
        }
        break;
    case WM_NEXTDLGCTL:
        // A multi-line edit passes Tab on this way, as it does in a dialog.
        if (LOWORD(lParam) == 0) {
            FocusNextControl(GetFocus(), wParam != 0);
            return 0;
        }
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE && IsChild(window_, GetFocus()))
            activeControl_ = GetFocus();
        break;
    case WM_SETFOCUS:
        // Active again, or for the first time: the focus goes to a control.
        if (activeControl_ == nullptr || !IsWindow(activeControl_))
            activeControl_ = GetNextDlgTabItem(window_, nullptr, FALSE);
        if (activeControl_ != nullptr)
            SetFocus(activeControl_);
        return 0;
    case WM_CLOSE:
        Application.Guard([this] { Raise(OnClose, this); });
        DestroyWindow(window_);
        return 0;
    case WM_DESTROY:
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        window_ = nullptr;
        Application.FormDestroyed(this);
        return 0;
    }
    return DefWindowProcA(window_, message, wParam, lParam);
}

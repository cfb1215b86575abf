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
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
}

void TForm::Close() { SendMessageW(window_, WM_CLOSE, 0, 0); }

namespace {
bool IsButton(HWND window)
{
    wchar_t name[16] = L"";
    GetClassNameW(window, name, 16);
    return _wcsicmp(name, L"Button") == 0;
}
}

bool TForm::DialogKey(const MSG &message)
{
    // No dialog manager: a multi-line edit it drives takes Tab for itself and
    // closes the window on Esc.
    if (message.message != WM_KEYDOWN || window_ == nullptr ||
        (message.hwnd != window_ && !IsChild(window_, message.hwnd)))
        return false;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    switch (message.wParam) {
    case VK_TAB: {
        if (control)
            return false;
        HWND focus = GetFocus();
        HWND next = GetNextDlgTabItem(window_, IsChild(window_, focus) ? focus : nullptr, GetKeyState(VK_SHIFT) < 0);
        if (next != nullptr) {
            SetFocus(next);
            // A single-line edit entered by Tab has its text selected.
            if (!IsButton(next) && (GetWindowLongW(next, GWL_STYLE) & ES_MULTILINE) == 0)
                SendMessageW(next, EM_SETSEL, 0, -1);
        }
        return true;
    }
    case VK_RETURN:
        if (!IsButton(message.hwnd))
            return false;
        // Once per press: a held key's repeats do not press it again. The
        // button notifies as a click would, without a click's mouse capture.
        if ((message.lParam & (1 << 30)) == 0)
            SendMessageW(window_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(message.hwnd), BN_CLICKED),
                         reinterpret_cast<LPARAM>(message.hwnd));
        return true;
    case VK_ESCAPE:
        return true;
    }
    return false;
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

#include "form.h"

#include "application.h"
#include "controls.h"

TForm::TForm(const char *className, const std::string &caption, Bounds bounds, FontFace font)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (!GetClassInfoExA(instance, className, &windowClass)) {
        windowClass.lpfnWndProc = WindowProcedure;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = className;
        RegisterClassExA(&windowClass);
    }
    font_ = CreateFontA(-font.height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, font.name);
    window_ = CreateWindowExA(0, className, caption.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, bounds.left,
                              bounds.top, bounds.width, bounds.height, nullptr, nullptr, instance, this);
}

TForm::~TForm()
{
    if (window_ != nullptr) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    DeleteObject(font_);
}

std::string TForm::Caption() const
{
    char text[256] = "";
    GetWindowTextA(window_, text, sizeof text);
    return text;
}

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
        if (TControl *control = TControl::Of(reinterpret_cast<HWND>(lParam))) {
            Application.Guard([&] { control->Notified(HIWORD(wParam)); });
            return 0;
        }
        break;
    case WM_HSCROLL:
        if (TControl *control = TControl::Of(reinterpret_cast<HWND>(lParam))) {
            Application.Guard([&] { control->Scrolled(); });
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

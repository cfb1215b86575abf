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

#include "windows_ui.h"

const wchar_t DialogClass[] = L"#32770";

namespace {
struct Search {
    DWORD processId;
    const wchar_t *className;
    const wchar_t *caption;
    HWND found;
};

BOOL CALLBACK MatchTopLevel(HWND window, LPARAM parameter)
{
    auto *search = reinterpret_cast<Search *>(parameter);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != search->processId || !IsWindowVisible(window) || ClassNameOf(window) != search->className)
        return TRUE;
    if (search->caption != nullptr && RemoteText(window) != search->caption)
        return TRUE;
    search->found = window;
    return FALSE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM parameter)
{
    reinterpret_cast<std::vector<HWND> *>(parameter)->push_back(window);
    return TRUE;
}
}

HWND WaitForProcessWindow(DWORD processId, const wchar_t *className, const wchar_t *caption, DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    do {
        Search search{processId, className, caption, nullptr};
        EnumWindows(MatchTopLevel, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr)
            return search.found;
        Sleep(20);
    } while (GetTickCount64() < deadline);
    return nullptr;
}

HWND WaitForWindow(const wchar_t *caption, const wchar_t *className, DWORD timeoutMs)
{
    return WaitForProcessWindow(GetCurrentProcessId(), className, caption, timeoutMs);
}

std::wstring RemoteText(HWND window)
{
    wchar_t text[2048] = L"";
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 10000,
                             &length))
        return L"<no answer>";
    return std::wstring(text, length < 2048 ? length : 2047);
}

std::wstring WindowText(HWND window)
{
    wchar_t text[1024] = L"";
    GetWindowTextW(window, text, 1024);
    return text;
}

std::wstring ControlText(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr ? WindowText(control) : L"<no control>";
}

std::wstring ClassNameOf(HWND window)
{
    wchar_t name[256] = L"";
    GetClassNameW(window, name, 256);
    return name;
}

std::vector<HWND> ChildWindows(HWND parent)
{
    std::vector<HWND> children;
    EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

void PressButton(HWND dialog, int id)
{
    SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

void SetControlText(HWND dialog, int id, const std::wstring &text)
{
    SendMessageW(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

HWND FocusedWindowOf(HWND window)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

WindowWatcher::WindowWatcher(const wchar_t *caption, const wchar_t *className, std::function<void(HWND)> act,
                             DWORD timeoutMs)
    : caption_(caption), className_(className), act_(std::move(act)), timeoutMs_(timeoutMs)
{
    thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

WindowWatcher::~WindowWatcher() { Finish(); }

bool WindowWatcher::Finish()
{
    if (thread_ != nullptr) {
        WaitForSingleObject(thread_, timeoutMs_ + 5000);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    return found_;
}

DWORD WINAPI WindowWatcher::Run(void *self)
{
    WindowWatcher *watcher = static_cast<WindowWatcher *>(self);
    HWND window = WaitForWindow(watcher->caption_.c_str(), watcher->className_.c_str(), watcher->timeoutMs_);
    if (window != nullptr) {
        watcher->act_(window);
        watcher->found_ = true;
    }
    return 0;
}

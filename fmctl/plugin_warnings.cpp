/*
 * Collects the text of the plug-in's message boxes through a hook on the thread that makes the
 * object. The constructor publishes the object in watching and sets the hook; as a matching box is
 * destroyed, Hook gathers its static texts with CollectMessage and adds them to texts_. The
 * destructor removes the hook before it clears the pointer. Objects must not overlap, since they
 * share watching.
 */
#include "plugin_warnings.h"

namespace {
// The one watcher of this thread; the hook has no room for a pointer of its own.
PluginWarnings *watching = nullptr;
const wchar_t MessageBoxClass[] = L"#32770";

std::wstring TextOf(HWND window)
{
    wchar_t text[4096] = L"";
    GetWindowTextW(window, text, 4096);
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}

BOOL CALLBACK CollectMessage(HWND child, LPARAM parameter)
{
    auto *text = reinterpret_cast<std::wstring *>(parameter);
    // The box's icon is a Static control too, so its style tells it apart.
    const bool icon = (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON;
    if (!icon && lstrcmpiW(ClassOf(child).c_str(), L"Static") == 0) {
        const std::wstring line = TextOf(child);
        if (!line.empty())
            *text += (text->empty() ? L"" : L"\r\n") + line;
    }
    return TRUE;
}
}

PluginWarnings::PluginWarnings(std::wstring caption) : caption_(std::move(caption))
{
    watching = this;
    hook_ = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
}

PluginWarnings::~PluginWarnings()
{
    if (hook_ != nullptr)
        UnhookWindowsHookEx(hook_);
    watching = nullptr;
}

// A box is read as it goes: once for each, with its text still in place.
LRESULT CALLBACK PluginWarnings::Hook(int code, WPARAM wParam, LPARAM lParam)
{
    const HWND window = reinterpret_cast<HWND>(wParam);
    // The code is tested first, since wParam is a window only for some codes.
    if (code == HCBT_DESTROYWND && watching != nullptr && ClassOf(window) == MessageBoxClass &&
        TextOf(window) == watching->caption_) {
        std::wstring text;
        EnumChildWindows(window, CollectMessage, reinterpret_cast<LPARAM>(&text));
        watching->texts_.push_back(text);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

std::wstring OneLine(const std::wstring &text)
{
    std::wstring line;
    for (wchar_t c : text) {
        // A run of breaks gives one space: "a\r\n\r\nb" becomes "a b", and breaks at the start
        // vanish.
        if (c == L'\r' || c == L'\n') {
            if (!line.empty() && line.back() != L' ')
                line += L' ';
        } else {
            line += c;
        }
    }
    while (!line.empty() && line.back() == L' ')
        line.pop_back();
    return line;
}

#include "remote_windows.h"

#include <commctrl.h>

namespace {
const DWORD AnswerMs = 10000;
}

bool WaitUntilIdle(HWND window, DWORD timeoutMs)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

RECT ClientRectOf(HWND child)
{
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

HWND ChildAt(HWND parent, POINT clientPoint)
{
    for (HWND child : ChildWindows(parent)) {
        const RECT rect = ClientRectOf(child);
        if (rect.left == clientPoint.x && rect.top == clientPoint.y)
            return child;
    }
    return nullptr;
}

HWND ButtonByCaption(HWND parent, const std::wstring &caption)
{
    for (HWND child : ChildWindows(parent))
        if (_wcsicmp(ClassNameOf(child).c_str(), L"Button") == 0 && RemoteText(child) == caption)
            return child;
    return nullptr;
}

bool Click(HWND button, DWORD timeoutMs)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

void ClickLater(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

bool TypeInto(HWND edit, const std::wstring &text)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(edit, EM_SETSEL, 0, -1, SMTO_NORMAL, AnswerMs, &result) ||
        !SendMessageTimeoutW(edit, WM_CHAR, VK_BACK, 1, SMTO_NORMAL, AnswerMs, &result))
        return false;
    for (wchar_t c : text)
        if (!SendMessageTimeoutW(edit, WM_CHAR, c, 1, SMTO_NORMAL, AnswerMs, &result))
            return false;
    return true;
}

bool PressKey(HWND control, UINT virtualKey)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(control, WM_KEYDOWN, virtualKey, 1, SMTO_NORMAL, AnswerMs, &result) &&
           SendMessageTimeoutW(control, WM_KEYUP, virtualKey, 0xC0000001, SMTO_NORMAL, AnswerMs, &result);
}

std::wstring MessageBoxText(HWND box)
{
    std::wstring text;
    for (HWND child : ChildWindows(box)) {
        if (_wcsicmp(ClassNameOf(child).c_str(), L"Static") != 0)
            continue;
        const std::wstring line = RemoteText(child);
        if (!line.empty())
            text += (text.empty() ? L"" : L"\n") + line;
    }
    return text;
}

std::wstring Localized(const std::wstring &number)
{
    wchar_t separator[8] = L".";
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    std::wstring text = number;
    for (wchar_t &c : text)
        if (c == L'.')
            c = separator[0];
    return text;
}

/*
 * Drives another process's windows in two ways. Click, TypeInto and PressKey send messages to one
 * given window, need no focus and return once each message is handled or its time is up. SendKey,
 * SendHeldKey, SendText and SendClick queue real input instead, and the keys go to whatever has
 * the focus, so BringToFront has to come first. Their true result means only that the input was
 * queued, not that the window has acted on it.
 */
#include "remote_windows.h"

#include <commctrl.h>

#include <cmath>
#include <cstdlib>

#include "display_dpi.h"

#include "wait_for.h"

namespace {
// The bound holds for each message, not for a whole call: TypeInto with five characters sends
// seven messages, each with its own ten seconds.
const DWORD AnswerMs = 10000;
}

bool WaitUntilIdle(HWND window, DWORD timeoutMs)
{
    DWORD_PTR result = 0;
    // WM_NULL changes nothing in the target, so an answer shows only that its thread is handling
    // messages. Sent messages are taken ahead of posted ones, so posted clicks and queued input
    // may still be waiting.
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

RECT ClientRectOf(HWND child)
{
    RECT rect{};
    GetWindowRect(child, &rect);
    // A RECT is laid out as two POINTs, so both corners are converted in one call.
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

HWND ChildAt(HWND parent, POINT clientPoint, int tolerance)
{
    for (HWND child : ChildWindows(parent)) {
        const RECT rect = ClientRectOf(child);
        if (std::abs(rect.left - clientPoint.x) <= tolerance && std::abs(rect.top - clientPoint.y) <= tolerance)
            return child;
    }
    return nullptr;
}

HWND ChildDesignedAt(HWND parent, POINT designedAt, int pixelsPerInch)
{
    const POINT scaled{std::lround(AtDpi(designedAt.x, pixelsPerInch)),
                       std::lround(AtDpi(designedAt.y, pixelsPerInch))};
    return ChildAt(parent, scaled, 1);
}

HWND ButtonByCaption(HWND parent, const std::wstring &caption)
{
    // Window class names ignore case, but the caption has to match exactly. The first match wins.
    for (HWND child : ChildWindows(parent))
        if (_wcsicmp(ClassNameOf(child).c_str(), L"Button") == 0 && RemoteText(child) == caption)
            return child;
    return nullptr;
}

bool Click(HWND button, DWORD timeoutMs)
{
    DWORD_PTR result = 0;
    // False can also mean that the click arrived but its handler ran past the bound, for instance
    // behind a modal box.
    return SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_NORMAL, timeoutMs, &result) != 0;
}

void ClickLater(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

bool TypeInto(HWND edit, const std::wstring &text)
{
    DWORD_PTR result = 0;
    // Selecting everything and sending a backspace empties the field, so an empty text simply
    // clears it. Going through WM_CHAR runs the edit's own key handling, which setting the text
    // outright would skip.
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
    // In the key-up, 0xC0000001 is a repeat count of 1 plus the two top bits, which say that the
    // key was down and is being released.
    return SendMessageTimeoutW(control, WM_KEYDOWN, virtualKey, 1, SMTO_NORMAL, AnswerMs, &result) &&
           SendMessageTimeoutW(control, WM_KEYUP, virtualKey, 0xC0000001, SMTO_NORMAL, AnswerMs, &result);
}

bool BringToFront(HWND window, DWORD timeoutMs)
{
    return WaitFor(
        [&] {
            // Windows may refuse the request or carry it out later, so it is repeated and judged
            // by the window actually in front.
            SetForegroundWindow(window);
            return GetForegroundWindow() == window;
        },
        timeoutMs);
}

namespace {
INPUT Key(WORD virtualKey, WORD character, DWORD flags)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = character;
    input.ki.dwFlags = flags;
    return input;
}

bool Send(std::vector<INPUT> inputs)
{
    // SendInput returns how many events it inserted; fewer than asked counts as failure.
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}
}

bool SendKey(UINT virtualKey, bool shift)
{
    const WORD key = static_cast<WORD>(virtualKey);
    std::vector<INPUT> inputs;
    if (shift)
        inputs.push_back(Key(VK_SHIFT, 0, 0));
    inputs.push_back(Key(key, 0, 0));
    inputs.push_back(Key(key, 0, KEYEVENTF_KEYUP));
    if (shift)
        inputs.push_back(Key(VK_SHIFT, 0, KEYEVENTF_KEYUP));
    return Send(inputs);
}

bool SendHeldKey(UINT virtualKey, int downs)
{
    const WORD key = static_cast<WORD>(virtualKey);
    std::vector<INPUT> inputs(static_cast<size_t>(downs), Key(key, 0, 0));
    inputs.push_back(Key(key, 0, KEYEVENTF_KEYUP));
    return Send(inputs);
}

bool SendText(const std::wstring &text)
{
    std::vector<INPUT> inputs;
    for (wchar_t c : text) {
        inputs.push_back(Key(0, c, KEYEVENTF_UNICODE));
        inputs.push_back(Key(0, c, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP));
    }
    return Send(inputs);
}

bool SendClick(HWND window)
{
    // Never the second click of a double-click, which an edit takes as a
    // word selection and not as a click into it.
    static ULONGLONG lastClick = 0;
    // With a double-click time of 500 ms and the last click at 10000, the next may come at 10550;
    // a call at 10200 sleeps 350 ms.
    const ULONGLONG quiet = lastClick + GetDoubleClickTime() + 50, now = GetTickCount64();
    if (now < quiet)
        Sleep(static_cast<DWORD>(quiet - now));
    lastClick = GetTickCount64();
    RECT rect{};
    GetWindowRect(window, &rect);
    // Absolute positions run from 0 to 65535 across the primary screen.
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT inputs[3]{};
    for (INPUT &input : inputs) {
        input.type = INPUT_MOUSE;
        // Adding half the width rounds to the nearest step: a centre at x = 200 on a 1920-pixel
        // screen gives 13107960 / 1920, so 6827.
        input.mi.dx = ((rect.left + rect.right) / 2 * 65535 + width / 2) / width;
        input.mi.dy = ((rect.top + rect.bottom) / 2 * 65535 + height / 2) / height;
    }
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    return SendInput(3, inputs, sizeof(INPUT)) == 3;
}

std::wstring MessageBoxText(HWND box)
{
    std::wstring text;
    for (HWND child : ChildWindows(box)) {
        if (_wcsicmp(ClassNameOf(child).c_str(), L"Static") != 0)
            continue;
        const std::wstring line = RemoteText(child);
        // An icon in the box is a Static as well, but without text, and must not add an empty
        // line.
        if (!line.empty())
            text += (text.empty() ? L"" : L"\n") + line;
    }
    return text;
}

std::wstring Localized(const std::wstring &number)
{
    // The point stays as the fallback if the locale cannot be read.
    wchar_t separator[8] = L".";
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    std::wstring text = number;
    for (wchar_t &c : text)
        if (c == L'.')
            c = separator[0];
    return text;
}

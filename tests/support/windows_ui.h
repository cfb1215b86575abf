// Finding and driving this process's windows from a watcher thread, while the
// test's own thread sits in the modal loop of a message box or dialog.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// A visible top-level window of the process with this class (and caption,
// unless null), waited for at most timeoutMs; null if none came.
HWND WaitForProcessWindow(DWORD processId, const wchar_t *className, const wchar_t *caption, DWORD timeoutMs);
// The same, for a window of this process with this caption.
HWND WaitForWindow(const wchar_t *caption, const wchar_t *className, DWORD timeoutMs);

std::wstring WindowText(HWND window);
// A window's text asked of its thread, which may be another process's:
// "<no answer>" if that thread does not answer within 10 s.
std::wstring RemoteText(HWND window);
std::wstring ControlText(HWND dialog, int id);
std::wstring ClassNameOf(HWND window);
std::vector<HWND> ChildWindows(HWND parent);

// Presses a button as a click would (the button notifies its parent).
void PressButton(HWND dialog, int id);
void SetControlText(HWND dialog, int id, const std::wstring &text);
// The window that has the keyboard focus in the thread that owns window.
HWND FocusedWindowOf(HWND window);

// Runs act(window) on a thread of its own once the window shows up. The
// destructor waits for the thread (bounded). act must record what it saw and
// leave the asserting to the test's thread.
class WindowWatcher {
public:
    WindowWatcher(const wchar_t *caption, const wchar_t *className, std::function<void(HWND)> act,
                  DWORD timeoutMs = 10000);
    ~WindowWatcher();
    WindowWatcher(const WindowWatcher &) = delete;
    WindowWatcher &operator=(const WindowWatcher &) = delete;

    // Waits for the thread; true when the window was found and act ran.
    bool Finish();

private:
    static DWORD WINAPI Run(void *self);

    std::wstring caption_, className_;
    std::function<void(HWND)> act_;
    DWORD timeoutMs_;
    HANDLE thread_ = nullptr;
    bool found_ = false;
};

// The message box and dialog class.
extern const wchar_t DialogClass[];

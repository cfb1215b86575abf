// Finding, reading and driving windows: another process's, found by waiting
// for them, and this thread's own message boxes and dialogs, answered from
// their modal loop. Every helper takes the window first, then the control id,
// then the value; a search takes the class before the caption, as FindWindow.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// A visible top-level window of the process with this class (and caption,
// unless null), waited for at most timeoutMs; null if none came.
HWND WaitForProcessWindow(DWORD processId, const wchar_t *className, const wchar_t *caption, DWORD timeoutMs);

// This thread's top-level window with this class and caption, shown or not;
// null if it has none. Not FindWindow: that finds any process's, such as
// those of the tests that run beside this one.
HWND FindThreadWindow(const wchar_t *className, const wchar_t *caption);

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

// Answers the message boxes and dialogs of this caption that this thread
// shows while the object lives, as Wine's own tests do: a CBT hook on this
// thread sees each become active, and from its modal loop, once it runs,
// act(window) reads what it must and ends it. All on the test's own thread, so
// when the call that could show one returns, Count() is final: that none
// came is known at once. act must end the box, or the call never returns.
// Answerers may nest; the innermost whose caption matches answers. A box or
// dialog that none expects is ended (as by Esc) and its caption kept, so that
// a test that waits for the wrong one fails at once instead of hanging.
class DialogAnswerer {
public:
    DialogAnswerer(const wchar_t *caption, std::function<void(HWND)> act);
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer &) = delete;
    DialogAnswerer &operator=(const DialogAnswerer &) = delete;

    // How many were answered; Shown(): any.
    int Count() const { return count_; }
    bool Shown() const { return count_ > 0; }
    // The captions of the boxes that no answerer expected.
    const std::vector<std::wstring> &Unexpected() const { return unexpected_; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    static void CALLBACK Answer(HWND window, UINT message, UINT_PTR timer, DWORD time);
    static DialogAnswerer *For(HWND window);

    std::wstring caption_;
    std::function<void(HWND)> act_;
    int count_ = 0;
    std::vector<std::wstring> unexpected_;
    DialogAnswerer *outer_;
};

// The message box and dialog class.
extern const wchar_t DialogClass[];

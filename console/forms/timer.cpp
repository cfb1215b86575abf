/*
 * Turns the WM_TIMER messages of a message-only window into OnTimer calls. The constructor stores
 * the object's address in the window's user data, and WindowProcedure reads it back to find the
 * timer to raise. Ticks arrive only while the creating thread dispatches messages.
 */
#include "timer.h"

#include "application.h"
#include "window.h"

namespace {
const char TimerWindowClass[] = "TTimerWindow";
const UINT_PTR TickId = 1;
}

TTimer::TTimer(unsigned intervalMs, bool enabled) : interval_(intervalMs), enabled_(enabled)
{
    WNDCLASSEXA windowClass{};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.lpszClassName = TimerWindowClass;
    RegisterWindowClass(windowClass);
    window_ = CreateWindowOrRaise(0, TimerWindowClass, "", 0, {0, 0, 0, 0}, HWND_MESSAGE, nullptr);
    // Messages sent during creation come before this line, find a null pointer and get default
    // handling.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    Restart();
}

TTimer::~TTimer() { DestroyWindow(window_); }

void TTimer::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    Restart();
}

void TTimer::Restart()
{
    // Stopping first makes each call begin a full new interval; a zero interval leaves the timer
    // stopped.
    KillTimer(window_, TickId);
    if (enabled_ && interval_ > 0)
        SetTimer(window_, TickId, interval_, nullptr);
}

LRESULT CALLBACK TTimer::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *timer = reinterpret_cast<TTimer *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_TIMER && timer != nullptr && wParam == TickId) {
        Application.Guard([timer] { Raise(timer->OnTimer, timer); });
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

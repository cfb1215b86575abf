#include "console_stop.h"

namespace {
// Set by the console's control handler, on a thread of its own.
HANDLE stopRequested = nullptr;
// Set once all is closed, so that closing the window waits for it.
HANDLE allClosed = nullptr;

BOOL WINAPI OnConsoleControl(DWORD event)
{
    SetEvent(stopRequested);
    // The system ends the process when this handler returns from these.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(allClosed, 4000);
    return TRUE;
}
}

ConsoleStop::ConsoleStop()
{
    if (stopRequested == nullptr) {
        stopRequested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        allClosed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

ConsoleStop::~ConsoleStop()
{
    SetEvent(allClosed);
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
}

bool ConsoleStop::WaitForStop(DWORD ms) const { return WaitForSingleObject(stopRequested, ms) == WAIT_OBJECT_0; }

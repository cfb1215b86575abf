// Ctrl+C, Ctrl+Break and closing the console window ask fmctl to stop
// instead of ending it: whoever holds a ConsoleStop closes what it opened
// first, and a closing console waits (a little) for that before the system
// ends the process.
#pragma once

#include <windows.h>

class ConsoleStop {
public:
    ConsoleStop();
    // Says that everything is closed, then lets the signals end fmctl again.
    ~ConsoleStop();
    ConsoleStop(const ConsoleStop &) = delete;
    ConsoleStop &operator=(const ConsoleStop &) = delete;

    // Waits up to ms; true if the user asked to stop meanwhile.
    bool WaitForStop(DWORD ms) const;
};

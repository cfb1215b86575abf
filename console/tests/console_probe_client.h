// The probe (console_probe/) hooked into a running console's thread, read
// from the test: what reached the console's windows, and its layout as the
// console itself measures it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "console_probe/console_probe.h"
#include "library.h"

class ConsoleProbe {
public:
    // Hooks the probe into the thread of the console's window and waits,
    // bounded, until it watches the form and its controls.
    explicit ConsoleProbe(HWND console);
    ~ConsoleProbe();
    ConsoleProbe(const ConsoleProbe &) = delete;
    ConsoleProbe &operator=(const ConsoleProbe &) = delete;

    // Empty once the probe watches the console; else what went wrong.
    const std::string &Failure() const { return failure_; }
    // How many windows it watches: the form and every control.
    long Watched() const;

    size_t Mark() const;
    // What was recorded since the mark, once the console's thread is between messages.
    std::vector<console_probe::Record> Since(size_t mark) const;

    // The console's layout, measured now in its own process; false when it did not answer.
    bool Measure(console_probe::Layout &layout) const;

private:
    HWND console_;
    Library probe_;
    HANDLE mapping_ = nullptr;
    console_probe::Shared *shared_ = nullptr;
    HHOOK hook_ = nullptr;
    std::string failure_;
};

// "WM_KEYDOWN VK_ESCAPE", for the messages the tests name.
std::string DescribeMessage(UINT message, WPARAM wParam);

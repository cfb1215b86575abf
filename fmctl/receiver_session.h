// The receiver opened with HWInit and closed with HWDeInit, whatever ends
// the command: Ctrl+C, Ctrl+Break or closing the console window asks it to
// stop, and the process ends only after the session has been closed.
#pragma once

#include <windows.h>

#include <string>

#include "console_stop.h"
#include "installation.h"
#include "loaded_plugin.h"
#include "serial_ports.h"

class ReceiverSession {
public:
    explicit ReceiverSession(LoadedPlugin &plugin);
    ~ReceiverSession();
    ReceiverSession(const ReceiverSession &) = delete;
    ReceiverSession &operator=(const ReceiverSession &) = delete;

    // Refuses a missing port before HWInit could stop at its message box.
    bool Open(const Installation &installation, std::wstring &error);
    bool IsOpen() const { return open_; }
    // Waits up to ms; true if the user asked to stop meanwhile.
    bool WaitForStop(DWORD ms) const { return stop_.WaitForStop(ms); }

private:
    LoadedPlugin &plugin_;
    ConsoleStop stop_;
    bool open_ = false;
};

// Where "fmctl ports --probe" is, told before each port is opened: with
// --json a line {"probing": 5, "name": "COM5", "remaining": 2} on standard
// output (each line is written whole at once, so a reader sees it at once);
// otherwise a line on standard error that the next overwrites, only when
// that is a console.
#pragma once

#include <vector>

#include "console_progress.h"
#include "serial_ports.h"

class ProbeProgress {
public:
    explicit ProbeProgress(bool json) : json_(json) {}
    // remaining: the ports still to try after this one.
    void Trying(int port, int remaining);
    // Before the port's own line.
    void Clear() { console_.Clear(); }

private:
    bool json_;
    ConsoleProgress console_;
};

// The free ports after this one in the list: those the probe would try next.
int FreePortsAfter(const std::vector<SerialPort> &ports, const SerialPort &port);

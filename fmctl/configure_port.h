// Setting the receiver's port without the plug-in's dialog, for scripts and
// the setup program: "fmctl configure --port N [--volume LEVEL]", and the
// port "fmctl ports --probe --use" found. Both write through
// settings_writer.h, neither loads the plug-in or the receiver library.
#pragma once

#include <string>
#include <vector>

#include "command_line.h"
#include "installation.h"
#include "output.h"

// fmctl configure --port N [--volume LEVEL]: 0 written, 1 not.
int ConfigurePort(const Options &options, const Installation &installation);

// What --use did with the probe's answers.
struct PortUse {
    int used = 0;                       // the port now set, written or already named; 0 when none
    std::vector<std::wstring> written;  // the files written, none when it was already named
    std::wstring notUsed;               // why nothing was written, in plain words; empty when written
    bool failed = false;                // a write was tried and failed (notUsed says why)
};

// Writes the port where exactly one receiver answered, unless every file
// Zelvane may read names it already. stopped: why not every free port was
// tried (Ctrl+C, a port that gave no answer in time), empty when all were:
// then one answer is no proof that it is the only one.
PortUse UseAnsweredPort(const Installation &installation, const std::vector<int> &answered,
                        const std::wstring &stopped);

// The last line's "used", "written" and "not_used".
void AddPortUse(Record &summary, const PortUse &use);
// " Written: COM5 in ..." or " Not written: ...", to add to the plain last
// line; empty when the files name the port already.
std::wstring PortUseText(const PortUse &use);

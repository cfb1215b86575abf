// What the receiver has decoded of a station's RDS, read through the plug-in.
#pragma once

#include <windows.h>

#include <string>

#include "loaded_plugin.h"
#include "receiver_session.h"

struct RdsReading {
    bool hasStation = false, hasText = false, hasTime = false;
    std::wstring station, text, time;

    bool operator==(const RdsReading &other) const
    {
        return hasStation == other.hasStation && hasText == other.hasText && hasTime == other.hasTime &&
               station == other.station && text == other.text && time == other.time;
    }
};

// How often the RDS answers are read while waiting for them.
const DWORD RdsPollMs = 200;

// Whether a reading also asks for the clock time.
enum class Clock { Read, Skipped };

RdsReading ReadRds(LoadedPlugin &plugin, Clock clock = Clock::Read);

// Reads until both station name and radio text have come, the time is up
// (counted from startTick) or the user asked to stop.
RdsReading ReadUntilNamed(LoadedPlugin &plugin, const ReceiverSession &session, DWORD startTick, DWORD waitMs,
                          Clock clock);

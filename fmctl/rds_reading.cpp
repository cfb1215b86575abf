/*
 * Reads a station's RDS from the plug-in, once or again and again until name and text are both
 * there. Each pass builds a fresh reading, so the one returned holds the last answers, not a merge
 * of earlier ones.
 */
#include "rds_reading.h"

namespace {
// The length stops at capacity, so a text that fills its buffer without a terminator is not read
// past its end.
std::wstring Units(const wchar_t *text, size_t capacity) { return std::wstring(text, wcsnlen(text, capacity)); }

std::wstring ClockText(const GpsTmcRdsTime &clock)
{
    // The sign is printed apart: -30 gives -00:30, whereas -30 / 60 is 0 and would lose it.
    const int offset = clock.offsetMinutes < 0 ? -clock.offsetMinutes : clock.offsetMinutes;
    wchar_t text[40];
    wsprintfW(text, L"%04u-%02u-%02uT%02u:%02u%c%02d:%02d", clock.year, clock.month, clock.day, clock.hour,
              clock.minute, clock.offsetMinutes < 0 ? L'-' : L'+', offset / 60, offset % 60);
    return text;
}
}

RdsReading ReadRds(LoadedPlugin &plugin, Clock clock)
{
    RdsReading reading;
    struct {
        int32_t value;
        wchar_t name[GpsTmcStationNameUnits];
    } station{};
    if (plugin.GetRdsStation(&station.value, station.name) != 0) {
        reading.hasStation = true;
        reading.station = Units(station.name, GpsTmcStationNameUnits);
    }
    wchar_t text[GpsTmcRadioTextUnits] = {};
    if (plugin.GetRdsText(text) != 0) {
        reading.hasText = true;
        reading.text = Units(text, GpsTmcRadioTextUnits);
    }
    GpsTmcRdsTime record{};
    if (clock == Clock::Read && plugin.GetRdsTime(&record) != 0) {
        reading.hasTime = true;
        reading.time = ClockText(record);
    }
    return reading;
}

RdsReading ReadUntilNamed(LoadedPlugin &plugin, const ReceiverSession &session, DWORD startTick, DWORD waitMs,
                          Clock clock)
{
    RdsReading reading = ReadRds(plugin, clock);
    // Unsigned subtraction keeps the elapsed time right when the tick count wraps.
    while (!(reading.hasStation && reading.hasText) && GetTickCount() - startTick < waitMs &&
           !session.WaitForStop(RdsPollMs))
        reading = ReadRds(plugin, clock);
    return reading;
}

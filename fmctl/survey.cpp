#include "survey.h"

#include <windows.h>

#include "commands.h"
#include "console_progress.h"
#include "frequency.h"
#include "output.h"
#include "rds_reading.h"

namespace {
const int32_t KilohertzPerChannel = 100;

struct Station {
    int32_t kilohertz = 0;
    uint32_t signal = 0;
    RdsReading rds;
};

std::wstring LeftAligned(std::wstring text, size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), L' ');
    return text;
}

std::wstring RightAligned(const std::wstring &text, size_t width)
{
    return text.size() < width ? std::wstring(width - text.size(), L' ') + text : text;
}

std::wstring Stations(int count) { return std::to_wstring(count) + (count == 1 ? L" station" : L" stations"); }

const wchar_t Heading[] = L"frequency   signal  station   radio text";

void EmitStation(bool json, const Station &station)
{
    const std::wstring megahertz = FormatMegahertz(station.kilohertz);
    Record record;
    record.Number("frequency_khz", station.kilohertz)
        .Decimal("frequency_mhz", megahertz)
        .Number("signal", station.signal);
    station.rds.hasStation ? record.Text("station", station.rds.station) : record.Null("station");
    station.rds.hasText ? record.Text("text", station.rds.text) : record.Null("text");
    Emit(json, record,
         RightAligned(megahertz, 6) + L" MHz  " + RightAligned(std::to_wstring(station.signal), 6) + L"  " +
             LeftAligned(station.rds.hasStation ? station.rds.station : L"-", 8) + L"  " +
             (station.rds.hasText ? station.rds.text : L"-"));
}

void EmitSummary(const Options &options, int found, DWORD elapsedMs, bool stopped, int32_t reached)
{
    Emit(options.json,
         Record()
             .Number("stations", found)
             .Number("from_khz", options.fromKilohertz)
             .Decimal("from_mhz", FormatMegahertz(options.fromKilohertz))
             .Number("to_khz", options.toKilohertz)
             .Decimal("to_mhz", FormatMegahertz(options.toKilohertz))
             .Number("elapsed_ms", elapsedMs)
             .Flag("interrupted", stopped),
         (stopped ? L"stopped by Ctrl+C at " + FormatMegahertz(reached) + L" MHz: " : std::wstring()) +
             Stations(found) + L" from " + FormatMegahertz(options.fromKilohertz) + L" to " +
             FormatMegahertz(options.toKilohertz) + L" MHz in " + std::to_wstring((elapsedMs + 500) / 1000) + L" s");
}
}

int Survey(const Options &options, ReceiverSession &session, LoadedPlugin &plugin)
{
    const DWORD start = GetTickCount();
    const int32_t to = static_cast<int32_t>(options.toKilohertz);
    const DWORD rdsWaitMs = static_cast<DWORD>(options.rdsWaitSeconds) * 1000;
    ConsoleProgress progress;
    if (!options.json)
        WriteOut(Heading);
    // Output that cannot be written ends the survey at once: nobody reads it.
    if (OutputFailed())
        return ExitDone;

    // Where the receiver is: the first channel of its 100 kHz raster at or
    // above --from, so that nothing below it is listed.
    int32_t at = (static_cast<int32_t>(options.fromKilohertz) + KilohertzPerChannel - 1) / KilohertzPerChannel *
                 KilohertzPerChannel;
    plugin.TuneFreq(static_cast<uint32_t>(at));
    // Each search moves up a channel at least or ends the survey, so a search
    // a channel and one over the top suffice; the bound holds whatever a
    // receiver answers.
    const int mostSearches = (to - at) / KilohertzPerChannel + 2;
    int found = 0;
    bool stopped = false;
    // A range within one channel (--from 99.95 --to 99.99) holds none.
    for (int search = 0; at <= to; ++search) {
        // The figure is 0 where the search ran out of time between stations
        // (the receiver reports none while it is still searching), and on an
        // empty channel.
        if (plugin.GetSignal() == 0) {
            // A search still running would come to rest on the next station
            // by itself, and a new one would start from there, past it:
            // ended here, the next search starts where this one was read.
            if (search > 0)
                plugin.TuneFreq(static_cast<uint32_t>(at));
        } else {
            progress.Show(L"survey: " + FormatMegahertz(at) + L" MHz, reading its RDS; " + Stations(found) +
                          L" so far");
            Station station;
            station.kilohertz = at;
            station.rds = ReadUntilNamed(plugin, session, GetTickCount(), rdsWaitMs, Clock::Skipped);
            station.signal = plugin.GetSignal();
            progress.Clear();
            EmitStation(options.json, station);
            ++found;
        }
        stopped = session.WaitForStop(0);
        if (stopped || search == mostSearches || OutputFailed())
            break;
        progress.Show(L"survey: searching up from " + FormatMegahertz(at) + L" MHz; " + Stations(found) + L" so far");
        const int32_t next = plugin.ScanStation(1, 0);
        stopped = session.WaitForStop(0);
        // Past the end, or round the top of the band to below where it was (or
        // not on at all: a full turn, or a receiver that does not search).
        if (stopped || next > to || next <= at)
            break;
        at = next;
    }
    progress.Clear();
    EmitSummary(options, found, GetTickCount() - start, stopped, at);
    return ExitDone;
}

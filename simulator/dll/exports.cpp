// The nine receiver functions over the simulated receiver. One session at a
// time, opened by GpsTmc_InitV4 on the band's port; outside it every call
// answers 0 and touches nothing, the caller's buffers included.
#include <memory>
#include <string>

#include "band_file.h"
#include "gpstmc.h"
#include "receiver.h"
#include "time_source.h"

namespace {

enum InitResult : int32_t {
    Opened = 0,
    NoReceiverOnPort = 1,
    BandUnusable = 2,
};

struct Session {
    explicit Session(Band band) : receiver(std::move(band), time) {}
    SystemTime time;
    Receiver receiver;
};

std::unique_ptr<Session> session;

// Writes text into a caller's buffer of `units` code units, always
// terminated, cut short rather than overrun.
void copyText(const std::u16string &text, wchar_t *buffer, size_t units)
{
    size_t length = text.size() < units - 1 ? text.size() : units - 1;
    for (size_t i = 0; i < length; ++i)
        buffer[i] = static_cast<wchar_t>(text[i]);
    buffer[length] = L'\0';
}

// No exception may cross into the caller: a failure reads as "no data".
template <typename Call>
int32_t guarded(Call call)
{
    try {
        return call();
    } catch (...) {
        return 0;
    }
}

}  // namespace

extern "C" {

int32_t GPSTMC_API GpsTmc_InitV4(int32_t, int32_t comPort, int32_t, int32_t)
{
    try {
        auto band = loadBand();
        if (!band)
            return BandUnusable;
        // A second open on the right port starts afresh; on a wrong port the
        // session that is open stays as it is.
        if (comPort != band->port)
            return NoReceiverOnPort;
        session.reset();
        session = std::make_unique<Session>(std::move(*band));
        return Opened;
    } catch (...) {
        return BandUnusable;
    }
}

int32_t GPSTMC_API GpsTmc_Uninit(void)
{
    if (!session)
        return 0;
    session.reset();
    return 1;
}

int32_t GPSTMC_API GpsTmc_ControlTuner(int32_t command, int32_t value)
{
    return guarded([&]() -> int32_t {
        if (!session)
            return 0;
        switch (command) {
        case gpstmc::TuneCommand:
            return session->receiver.tune(value) ? 1 : 0;
        case gpstmc::SeekUpCommand:
            session->receiver.seek(true);
            return 1;
        case gpstmc::SeekDownCommand:
            session->receiver.seek(false);
            return 1;
        default:
            return 0;
        }
    });
}

int32_t GPSTMC_API GpsTmc_SetParam(int32_t parameter, int32_t value)
{
    return guarded([&]() -> int32_t {
        if (!session || parameter != gpstmc::VolumeParam)
            return 0;
        return session->receiver.setVolume(value) ? 1 : 0;
    });
}

int32_t GPSTMC_API GpsTmc_GetTunerFrequency(int32_t *frequency)
{
    return guarded([&]() -> int32_t {
        if (!session || !frequency)
            return 0;
        *frequency = session->receiver.channel();
        return 1;
    });
}

int32_t GPSTMC_API GpsTmc_GetRdsHealth(void)
{
    return guarded([&]() -> int32_t { return session ? session->receiver.signalQuality() : 0; });
}

int32_t GPSTMC_API GpsTmc_GetRdsStation(int32_t *value, wchar_t *name)
{
    return guarded([&]() -> int32_t {
        if (!session || !value || !name)
            return 0;
        auto stationName = session->receiver.stationName();
        auto pi = session->receiver.programmeId();
        if (!stationName || !pi)
            return 0;
        *value = *pi;
        copyText(*stationName, name, GpsTmcStationNameUnits);
        return 1;
    });
}

int32_t GPSTMC_API GpsTmc_GetRadiotext(wchar_t *text)
{
    return guarded([&]() -> int32_t {
        if (!session || !text)
            return 0;
        auto radioText = session->receiver.radioText();
        if (!radioText)
            return 0;
        copyText(*radioText, text, GpsTmcRadioTextUnits);
        return 1;
    });
}

int32_t GPSTMC_API GpsTmc_GetRdsTime(GpsTmcRdsTime *record)
{
    return guarded([&]() -> int32_t {
        if (!session || !record)
            return 0;
        auto time = session->receiver.clockTime();
        if (!time)
            return 0;
        record->year = static_cast<uint16_t>(time->year);
        record->month = static_cast<uint16_t>(time->month);
        record->day = static_cast<uint16_t>(time->day);
        record->hour = static_cast<uint16_t>(time->hour);
        record->minute = static_cast<uint16_t>(time->minute);
        record->offsetMinutes = static_cast<int16_t>(time->offsetMinutes);
        return 1;
    });
}

}  // extern "C"

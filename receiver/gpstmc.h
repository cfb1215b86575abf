// The receiver maker's library gpstmc.dll: the calls the plug-in makes and the
// constants it passes. Linked at load time by undecorated name, stdcall.
#pragma once

#include <stdint.h>

#ifdef _WIN32
#define GPSTMC_API __stdcall
#else
#define GPSTMC_API
#endif

// The receiver's own constants, under its name: gpstmc::TuneCommand.
namespace gpstmc {

// GpsTmc_InitV4's line speed and options: the receiver is always opened so.
enum : int32_t {
    BaudRate = 38400,
    InitOptions = 0x1F00,
};

// GpsTmc_ControlTuner commands.
enum : int32_t {
    TuneCommand = 1,         // value: frequency in units of 100 kHz
    SeekUpCommand = 0x20,    // value: 0
    SeekDownCommand = 0x21,  // value: 0
};

// GpsTmc_SetParam parameters.
enum : int32_t {
    VolumeParam = 2,  // value: output level, 0 is silence
};

}  // namespace gpstmc

// Buffer sizes that this system's callers pass, in UTF-16 code units.
enum : int32_t {
    GpsTmcStationNameUnits = 256,
    GpsTmcRadioTextUnits = 256,
};

// The RDS clock time as the receiver last decoded it (group 4A): the local
// date and time, and the local offset from UTC. 12 bytes, no padding.
struct GpsTmcRdsTime {
    uint16_t year;          // e.g. 2026
    uint16_t month;         // 1..12
    uint16_t day;           // 1..31
    uint16_t hour;          // 0..23, local time
    uint16_t minute;        // 0..59, local time
    int16_t offsetMinutes;  // local time minus UTC, a multiple of 30
};

#ifdef __cplusplus
extern "C" {
#endif

// Opens the receiver on serial port COM<comPort>; 0 is success.
int32_t GPSTMC_API GpsTmc_InitV4(int32_t reserved, int32_t comPort, int32_t baudRate, int32_t options);
int32_t GPSTMC_API GpsTmc_Uninit(void);
int32_t GPSTMC_API GpsTmc_ControlTuner(int32_t command, int32_t value);
int32_t GPSTMC_API GpsTmc_SetParam(int32_t parameter, int32_t value);
// Writes the tuned frequency in units of 100 kHz.
int32_t GPSTMC_API GpsTmc_GetTunerFrequency(int32_t *frequency);
// Reception quality figure.
int32_t GPSTMC_API GpsTmc_GetRdsHealth(void);
// Writes the station name, zero-terminated, into name and may write a 32-bit
// value behind value; nonzero when there is data.
int32_t GPSTMC_API GpsTmc_GetRdsStation(int32_t *value, wchar_t *name);
// Writes the radio text, zero-terminated; nonzero when there is text.
int32_t GPSTMC_API GpsTmc_GetRadiotext(wchar_t *text);
int32_t GPSTMC_API GpsTmc_GetRdsTime(GpsTmcRdsTime *record);

#ifdef __cplusplus
}
#endif

// The nine functions: X(name) for each, so that a table of function pointers
// over the library is written once.
#define GPSTMC_FUNCTIONS(X) \
    X(GpsTmc_InitV4) \
    X(GpsTmc_Uninit) \
    X(GpsTmc_ControlTuner) \
    X(GpsTmc_SetParam) \
    X(GpsTmc_GetTunerFrequency) \
    X(GpsTmc_GetRdsHealth) \
    X(GpsTmc_GetRdsStation) \
    X(GpsTmc_GetRadiotext) \
    X(GpsTmc_GetRdsTime)

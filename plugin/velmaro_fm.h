// The plug-in's exported boundary: what the host and the test console call.
// Every export is stdcall; flag and 16-bit arguments still take a 32-bit slot.
#pragma once

#include <stdint.h>
#include <wchar.h>

#include "gpstmc.h"

#ifdef _WIN32
#define VELMARO_API __stdcall
#else
#define VELMARO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Identity
const char *VELMARO_API GetModuleName(void);
const char *VELMARO_API GetModuleComment(void);
uint32_t VELMARO_API GetModuleInfo(void);

// Session: 1 when the receiver is open, 0 otherwise.
int32_t VELMARO_API HWInit(void);
int32_t VELMARO_API HWDeInit(void);

// Tuning: frequencies in kHz.
void VELMARO_API TuneFreq(uint32_t kilohertz);
void VELMARO_API TuneFreqMuted(uint32_t kilohertz);
int32_t VELMARO_API ScanStation(int32_t upward, int32_t ignored);

// Volume, mute and tone. Levels are read from the low 16 bits, flags from
// the low 8 bits; results are 16-bit values zero-extended to 32 bits.
uint32_t VELMARO_API GetVolume(void);
void VELMARO_API SetVolume(uint32_t level, uint32_t ignored);
void VELMARO_API VolumeUpDown(int32_t step);
void VELMARO_API SetMute(uint32_t muted);
uint32_t VELMARO_API GetBass(void);
uint32_t VELMARO_API GetTreble(void);
void VELMARO_API SetBass(uint32_t ignored);
void VELMARO_API SetTreble(uint32_t ignored);
void VELMARO_API SetStereo(uint32_t ignored);
int32_t VELMARO_API IsStereo(void);

// Signal and RDS: passed straight to the receiver; buffers are the caller's.
uint32_t VELMARO_API GetSignal(void);
int32_t VELMARO_API GetRdsStation(int32_t *value, wchar_t *name);
int32_t VELMARO_API GetRdsText(wchar_t *text);
int32_t VELMARO_API GetRdsTime(GpsTmcRdsTime *record);

// Configuration
void VELMARO_API ConfigurationDialog(void);

#ifdef __cplusplus
}
#endif

// Every export by name, in ordinal order (1 to 23): X(name) for each, so that
// a caller's table of function pointers is written once.
#define VELMARO_FM_EXPORTS(X) \
    X(ConfigurationDialog) \
    X(GetBass) \
    X(GetModuleComment) \
    X(GetModuleInfo) \
    X(GetModuleName) \
    X(GetSignal) \
    X(GetTreble) \
    X(GetVolume) \
    X(HWDeInit) \
    X(HWInit) \
    X(IsStereo) \
    X(ScanStation) \
    X(SetBass) \
    X(SetMute) \
    X(SetStereo) \
    X(SetTreble) \
    X(SetVolume) \
    X(TuneFreq) \
    X(TuneFreqMuted) \
    X(VolumeUpDown) \
    X(GetRdsStation) \
    X(GetRdsText) \
    X(GetRdsTime)

// The module-wide values that every export shares. One set per process,
// static storage, alive from load to unload; not guarded: the host calls one
// export at a time.
#pragma once

#include <windows.h>
#include <stdint.h>

enum : int { SettingsPathUnits = 1024 };
// The values at load, until HWInit reads the settings.
const int32_t ComPortAtLoad = 0;
const uint16_t StoredVolumeAtLoad = 10;

extern HINSTANCE ModuleInstance;
extern wchar_t SettingsPath[SettingsPathUnits];  // empty until built
extern bool SettingsPathBuilt;                   // even when it found no usable path
extern int32_t ComPort;                          // n of COMn, or ComPortNotConfigured (settings_file.h)
extern uint16_t StoredVolume;                    // the only record of the level

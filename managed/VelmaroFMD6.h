// VelmaroFMD6.dll: the station adaptor's single export.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Always 1. It takes no arguments, so callers may call it as cdecl or stdcall.
int32_t __cdecl GetRdsStationD6(void);

#ifdef __cplusplus
}
#endif

// VelmaroFMD6: one fixed answer, nothing else. It loads nothing and calls
// nothing, so it has no C runtime and no imports at all.
#include <windows.h>

#include "VelmaroFMD6.h"

extern "C" int32_t __cdecl GetRdsStationD6(void) { return 1; }

// The entry point in place of the C runtime's: there is nothing to set up.
extern "C" BOOL WINAPI VelmaroFMD6Entry(HINSTANCE, DWORD, LPVOID) { return TRUE; }

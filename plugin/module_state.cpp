#include "module_state.h"

HINSTANCE ModuleInstance = nullptr;
wchar_t SettingsPath[SettingsPathUnits] = L"";
bool SettingsPathBuilt = false;
int32_t ComPort = 0;
uint16_t StoredVolume = 10;

// Attaching only records the instance for the dialog's resources: no settings
// are read and no device is touched while the loader lock is held.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        ModuleInstance = instance;
    else if (reason == DLL_PROCESS_DETACH)
        ModuleInstance = nullptr;
    return TRUE;
}

// The library's entry point, called by the loader.
#include <windows.h>

#include "module_state.h"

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

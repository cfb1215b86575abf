#include "module_state.h"

HINSTANCE ModuleInstance = nullptr;  // set and cleared by DllMain
wchar_t SettingsPath[SettingsPathUnits] = L"";
bool SettingsPathBuilt = false;
int32_t ComPort = ComPortAtLoad;
uint16_t StoredVolume = StoredVolumeAtLoad;

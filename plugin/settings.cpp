#include "settings.h"

#include "module_state.h"

namespace {
const wchar_t Section[] = L"VelmaroFM";
const wchar_t ComPortKey[] = L"COMPort";
const wchar_t VolumeKey[] = L"Volume";
const wchar_t FileBelowCurrentDirectory[] = L"\\Plugins\\plugins.ini";
const int VolumeDefault = 14;

// The profile functions copy the file's full path into buffers of MAX_PATH
// units. They do not refuse a longer one: they read and write a file of a
// garbled name instead, so such a path is treated as one that does not fit.
const DWORD ProfilePathUnits = MAX_PATH;
static_assert(ProfilePathUnits <= SettingsPathUnits, "the settings path buffer holds every usable path");
}

void BuildSettingsPath()
{
    SettingsPath[0] = L'\0';
    SettingsPathBuilt = true;

    wchar_t directory[SettingsPathUnits];
    // Returns the length without the terminator when it fits, else the size needed.
    DWORD length = GetCurrentDirectoryW(SettingsPathUnits, directory);
    const DWORD suffixLength = sizeof FileBelowCurrentDirectory / sizeof(wchar_t) - 1;
    if (length == 0 || length + suffixLength >= ProfilePathUnits)
        return;
    wsprintfW(SettingsPath, L"%s%s", directory, FileBelowCurrentDirectory);
}

void EnsureSettingsPath()
{
    if (!SettingsPathBuilt)
        BuildSettingsPath();
}

void ReadSettings()
{
    if (SettingsPath[0] == L'\0') {
        ComPort = ComPortNotConfigured;
        StoredVolume = VolumeDefault;
        return;
    }
    ComPort = static_cast<int32_t>(GetPrivateProfileIntW(Section, ComPortKey, ComPortNotConfigured, SettingsPath));
    StoredVolume = static_cast<uint16_t>(GetPrivateProfileIntW(Section, VolumeKey, VolumeDefault, SettingsPath));
}

void WriteSettings()
{
    if (SettingsPath[0] == L'\0')
        return;
    wchar_t text[16];
    wsprintfW(text, L"%d", ComPort);
    WritePrivateProfileStringW(Section, ComPortKey, text, SettingsPath);
    wsprintfW(text, L"%u", static_cast<unsigned>(StoredVolume));
    WritePrivateProfileStringW(Section, VolumeKey, text, SettingsPath);
}

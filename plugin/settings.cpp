#include "settings.h"

#include "module_state.h"

static_assert(SettingsPathLimit <= SettingsPathUnits, "the settings path buffer holds every usable path");

void BuildSettingsPath()
{
    SettingsPath[0] = L'\0';
    SettingsPathBuilt = true;

    wchar_t directory[SettingsPathUnits];
    // Returns the length without the terminator when it fits, else the size needed.
    DWORD length = GetCurrentDirectoryW(SettingsPathUnits, directory);
    if (length == 0 || length > LongestHostFolder)
        return;
    wsprintfW(SettingsPath, L"%s\\%s", directory, SettingsFileBelowHost);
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
    ComPort =
        static_cast<int32_t>(GetPrivateProfileIntW(SettingsSection, ComPortKey, ComPortNotConfigured, SettingsPath));
    StoredVolume =
        static_cast<uint16_t>(GetPrivateProfileIntW(SettingsSection, VolumeKey, VolumeDefault, SettingsPath));
}

namespace {
// The profile function's answer alone tells whether the key was written: on
// success it leaves a last error that means nothing.
DWORD WriteKey(const wchar_t *key, const wchar_t *text)
{
    if (WritePrivateProfileStringW(SettingsSection, key, text, SettingsPath))
        return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT;
}
}

DWORD WriteSettings()
{
    if (SettingsPath[0] == L'\0')
        return ERROR_FILENAME_EXCED_RANGE;
    wchar_t text[16];
    wsprintfW(text, L"%d", ComPort);
    const DWORD portError = WriteKey(ComPortKey, text);
    wsprintfW(text, L"%u", static_cast<unsigned>(StoredVolume));
    const DWORD volumeError = WriteKey(VolumeKey, text);
    return portError != ERROR_SUCCESS ? portError : volumeError;
}

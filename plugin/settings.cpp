/*
 * Moves port and level between the module state and the profile file at SettingsPath. The path
 * must be built before reading or writing; while it is empty, reads give defaults and writes are
 * refused.
 */
#include "settings.h"

#include "module_state.h"

static_assert(SettingsPathLimit <= SettingsPathUnits, "the settings path buffer holds every usable path");

void BuildSettingsPath()
{
    // Cleared first, so an early return leaves no stale path.
    SettingsPath[0] = L'\0';
    SettingsPathBuilt = true;

    wchar_t directory[SettingsPathUnits];
    // Returns the length without the terminator when it fits, else the size needed.
    DWORD length = GetCurrentDirectoryW(SettingsPathUnits, directory);
    // The limit is 239: with the separator, 19 characters and the terminator that makes 260. It
    // also catches a too small buffer.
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
    // The cast keeps the low 16 bits: 65536 reads as 0.
    StoredVolume =
        static_cast<uint16_t>(GetPrivateProfileIntW(SettingsSection, VolumeKey, VolumeDefault, SettingsPath));
}

DWORD WriteSettings()
{
    if (SettingsPath[0] == L'\0')
        return ERROR_FILENAME_EXCED_RANGE;
    const DWORD portError = WriteSettingsNumber(SettingsPath, ComPortKey, ComPort);
    const DWORD volumeError = WriteSettingsNumber(SettingsPath, VolumeKey, StoredVolume);
    return portError != ERROR_SUCCESS ? portError : volumeError;
}

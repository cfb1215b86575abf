#include "installation.h"

#include <windows.h>

#include <vector>

namespace {
bool KeyPresent(const wchar_t *key, const std::wstring &file)
{
    wchar_t value[32];
    // A default no value can have tells a missing key from an empty one.
    GetPrivateProfileStringW(SettingsSection, key, L"\x01", value, 32, file.c_str());
    return !(value[0] == L'\x01' && value[1] == L'\0');
}
}

bool FileExists(const std::wstring &path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring &path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

PluginSettings ReadPluginSettings(const std::wstring &file)
{
    PluginSettings settings;
    // The plug-in treats a path the profile functions cannot take as no
    // settings file at all, and so must we.
    settings.pathTooLong = file.size() >= SettingsPathLimit;
    if (settings.pathTooLong)
        return settings;
    settings.fileExists = FileExists(file);
    if (!settings.fileExists)
        return settings;
    std::vector<wchar_t> keys(4096);
    settings.sectionExists =
        GetPrivateProfileSectionW(SettingsSection, keys.data(), static_cast<DWORD>(keys.size()), file.c_str()) > 0;
    // The same reads, with the same defaults, as the plug-in's HWInit.
    settings.port =
        static_cast<int>(GetPrivateProfileIntW(SettingsSection, ComPortKey, ComPortNotConfigured, file.c_str()));
    settings.volume = static_cast<int>(GetPrivateProfileIntW(SettingsSection, VolumeKey, VolumeDefault, file.c_str()));
    settings.portGiven = KeyPresent(ComPortKey, file);
    settings.volumeGiven = KeyPresent(VolumeKey, file);
    return settings;
}

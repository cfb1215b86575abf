#include "installation.h"

#include <windows.h>

#include <vector>

namespace {
const wchar_t Section[] = L"VelmaroFM";

bool KeyPresent(const wchar_t *key, const std::wstring &file)
{
    wchar_t value[32];
    // A default no value can have tells a missing key from an empty one.
    GetPrivateProfileStringW(Section, key, L"\x01", value, 32, file.c_str());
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

PluginSettings Installation::ReadSettings() const
{
    PluginSettings settings;
    const std::wstring file = SettingsPath();
    // The profile functions take a whole path of at most MAX_PATH - 1 units;
    // the plug-in treats a longer one as no settings file at all, and so must we.
    settings.pathTooLong = file.size() >= MAX_PATH;
    if (settings.pathTooLong)
        return settings;
    settings.fileExists = FileExists(file);
    if (!settings.fileExists)
        return settings;
    std::vector<wchar_t> keys(4096);
    settings.sectionExists =
        GetPrivateProfileSectionW(Section, keys.data(), static_cast<DWORD>(keys.size()), file.c_str()) > 0;
    // The same reads, with the same defaults, as the plug-in's HWInit.
    settings.port = static_cast<int>(GetPrivateProfileIntW(Section, L"COMPort", -1, file.c_str()));
    settings.volume = static_cast<int>(GetPrivateProfileIntW(Section, L"Volume", 14, file.c_str()));
    settings.portGiven = KeyPresent(L"COMPort", file);
    settings.volumeGiven = KeyPresent(L"Volume", file);
    return settings;
}

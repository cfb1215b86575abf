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
    // Opened as the profile functions open it to read; when they cannot,
    // they read nothing, as if there were no file.
    HANDLE readable =
        CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (readable == INVALID_HANDLE_VALUE) {
        settings.readError = GetLastError();
        return settings;
    }
    CloseHandle(readable);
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

// Nothing is written and nothing is made: the file is opened for writing as
// the profile functions open it to write (sharing reading and writing) but
// neither truncated nor written; with no file yet, the folder is opened
// asking for the right to add a file, which the system grants or refuses
// by the folder's access rules alone.
DWORD SettingsFileWriteError(const std::wstring &file)
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (FileExists(file)) {
        handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    } else {
        const std::wstring folder = file.substr(0, file.find_last_of(L'\\'));
        if (!FolderExists(folder))
            return ERROR_PATH_NOT_FOUND;
        handle = CreateFileW(folder.c_str(), FILE_ADD_FILE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    }
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(handle);
    return ERROR_SUCCESS;
}

DWORD Installation::SettingsWriteError() const { return SettingsFileWriteError(SettingsPath()); }

std::wstring Installation::VirtualStoreCopy() const
{
    const std::wstring file = SettingsPath();
    const bool drive = file.size() > 3 && iswalpha(file[0]) && file[1] == L':' && file[2] == L'\\';
    wchar_t local[MAX_PATH] = L"";
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH);
    if (!drive || length == 0 || length >= MAX_PATH)
        return std::wstring();
    return std::wstring(local) + L"\\VirtualStore\\" + file.substr(3);
}

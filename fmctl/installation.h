// The host's folder as the plug-in sees it: where its files lie, what its
// settings say and whether they could be saved. Read only; nothing here
// writes or makes a file.
#pragma once

#include <string>

#include "settings_file.h"

struct PluginSettings {
    bool pathTooLong = false;  // the plug-in reads no settings from such a path
    bool fileExists = false;
    DWORD readError = 0;  // the file is there but cannot be opened to read: why
    bool sectionExists = false;
    int port = ComPortNotConfigured;  // as HWInit reads it
    bool portGiven = false;
    int volume = VolumeDefault;  // as HWInit reads it, before its cut to 16 bits
    bool volumeGiven = false;
};

// The plug-in's settings in a plugins.ini, read as HWInit reads them.
PluginSettings ReadPluginSettings(const std::wstring &file);

class Installation {
public:
    explicit Installation(std::wstring folder) : folder_(std::move(folder)) {}

    const std::wstring &Folder() const { return folder_; }
    // Below the folder: Path(L"Plugins\\VelmaroFM.dll").
    std::wstring Path(const wchar_t *relative) const
    {
        // A drive's root ("C:\\") keeps its backslash.
        return folder_ + (!folder_.empty() && folder_.back() == L'\\' ? L"" : L"\\") + relative;
    }
    std::wstring PluginPath() const { return Path(L"Plugins\\VelmaroFM.dll"); }
    std::wstring SettingsFolder() const { return Path(SettingsFolderBelowHost); }
    std::wstring SettingsPath() const { return Path(SettingsFileBelowHost); }
    PluginSettings ReadSettings() const { return ReadPluginSettings(SettingsPath()); }
    // Whether this account could save the settings now, as the plug-in
    // writes them: 0 if so, else the system's error code, ERROR_PATH_NOT_FOUND
    // when there is no Plugins folder.
    DWORD SettingsWriteError() const;
    // Where Windows keeps this account's copy of the settings file for the
    // programs whose writes it redirects (UAC file virtualization):
    // %LOCALAPPDATA%\VirtualStore\ and the file's path without its drive.
    // Empty for a path without a drive letter.
    std::wstring VirtualStoreCopy() const;

private:
    std::wstring folder_;
};

bool FileExists(const std::wstring &path);
// Whether this account could write this settings file now, as the profile
// functions write it: 0 if so, else the system's error code (see
// Installation::SettingsWriteError), ERROR_PATH_NOT_FOUND without its folder.
DWORD SettingsFileWriteError(const std::wstring &file);
bool FolderExists(const std::wstring &path);

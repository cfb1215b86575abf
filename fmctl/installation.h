// The host's folder as the plug-in sees it: where its files lie and what its
// settings say. Read only; nothing here writes a file.
#pragma once

#include <string>

#include "settings_file.h"

struct PluginSettings {
    bool pathTooLong = false;  // the plug-in reads no settings from such a path
    bool fileExists = false;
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

private:
    std::wstring folder_;
};

bool FileExists(const std::wstring &path);
bool FolderExists(const std::wstring &path);

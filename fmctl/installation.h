// The host's folder as the plug-in sees it: where its files lie and what its
// settings say. Read only; nothing here writes a file.
#pragma once

#include <string>

struct PluginSettings {
    bool pathTooLong = false;  // the plug-in reads no settings from such a path
    bool fileExists = false;
    bool sectionExists = false;
    int port = -1;  // as HWInit reads it: -1 when the key or file is missing
    bool portGiven = false;
    int volume = 14;  // as HWInit reads it, before its cut to 16 bits
    bool volumeGiven = false;
};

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
    std::wstring SettingsPath() const { return Path(L"Plugins\\plugins.ini"); }
    PluginSettings ReadSettings() const;

private:
    std::wstring folder_;
};

bool FileExists(const std::wstring &path);
bool FolderExists(const std::wstring &path);

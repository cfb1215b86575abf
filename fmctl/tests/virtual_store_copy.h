// Windows' copy of a host folder's files for the programs whose writes it
// redirects, below this account's %LOCALAPPDATA%\VirtualStore, made for the
// test and removed after it.
#pragma once

#include <string>

#include "scratch_folder.h"

class VirtualStoreCopy {
public:
    // folder: the host folder, "C:\Program Files (x86)\Zelvane".
    explicit VirtualStoreCopy(const std::wstring &folder);
    const std::wstring &Folder() const { return folder_.Path(); }
    std::wstring SettingsFile() const { return folder_.SettingsFile(); }
    bool WriteSettings(const std::string &text) const { return folder_.Write(L"Plugins\\plugins.ini", text); }
    std::string ReadSettings() const { return folder_.ReadSettings(); }
    // Empty when the prefix has none.
    static std::wstring LocalAppData();

private:
    ScratchFolder folder_;
};

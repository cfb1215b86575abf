// A fresh folder with Plugins\ below it, made the current directory for the
// life of the object, as the host's folder would be.
#pragma once

#include <string>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const std::wstring &Path() const { return path_; }
    std::wstring SettingsFile() const { return path_ + L"\\Plugins\\plugins.ini"; }
    bool SettingsFileExists() const;
    void WriteSettings(const std::string &text) const;
    std::string ReadSettings() const;

private:
    std::wstring path_, previous_;
};

// Removes a folder and everything below it.
void RemoveTree(const std::wstring &folder);

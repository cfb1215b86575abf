// A fresh folder under the temporary folder, or at a path of the test's
// choosing, shaped as a host's folder (an empty Plugins\ below it), removed
// with all it holds when the object goes. Folders are named without a
// trailing backslash.
#pragma once

#include <string>
#include <vector>

class ScratchFolder {
public:
    // Whether the folder is the current directory for the object's life, as
    // the host's folder is while it runs a plug-in.
    enum Directory { KeepCurrentDirectory, MakeCurrentDirectory };

    explicit ScratchFolder(Directory directory);
    // At this path (under C:\Program Files (x86), say), emptied first; the
    // folders it makes on the way there go with it.
    ScratchFolder(const std::wstring &path, Directory directory);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const std::wstring &Path() const { return path_; }
    // A path below the folder: Below(L"Plugins\\plugins.ini").
    std::wstring Below(const std::wstring &relative) const { return path_ + L"\\" + relative; }
    // Both make the folders on the way; false if the file could not be made.
    bool Write(const std::wstring &relative, const std::string &text) const;
    bool CopyIn(const std::wstring &source, const std::wstring &relative) const;

    std::wstring SettingsFile() const { return Below(L"Plugins\\plugins.ini"); }
    bool SettingsFileExists() const;
    void WriteSettings(const std::string &text) const { Write(L"Plugins\\plugins.ini", text); }
    std::string ReadSettings() const;

private:
    void MakeFoldersTo(const std::wstring &relative) const;
    void Make(Directory directory);

    std::wstring path_, previous_;
    std::vector<std::wstring> madeOnTheWay_;  // outermost first
};

// Removes a folder and everything below it.
void RemoveTree(const std::wstring &folder);

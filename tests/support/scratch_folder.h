// A fresh folder under the temporary folder, or at a path of the test's
// choosing, shaped as a host's folder (an empty Plugins\ below it), removed
// with all it holds when the object goes. Folders are named without a
// trailing backslash. Each step that does not succeed (making the folder and
// those on the way to it, entering it, writing or copying a file into it,
// reading the settings) fails the test, naming the step and the path.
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
    // Both make the folders on the way; false (and the test failed) if the
    // file could not be made.
    bool Write(const std::wstring &relative, const std::string &text) const;
    bool CopyIn(const std::wstring &source, const std::wstring &relative) const;

    std::wstring SettingsFile() const { return Below(L"Plugins\\plugins.ini"); }
    bool SettingsFileExists() const;
    bool WriteSettings(const std::string &text) const { return Write(L"Plugins\\plugins.ini", text); }
    // Its text; a test failure if there is none to read.
    std::string ReadSettings() const;

private:
    bool MakeFoldersTo(const std::wstring &relative) const;
    void Make(Directory directory);

    std::wstring path_, previous_;
    std::vector<std::wstring> madeOnTheWay_;  // outermost first
};

// Removes a folder and everything below it.
void RemoveTree(const std::wstring &folder);

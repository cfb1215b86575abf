// Helpers for the tests that run the Windows binaries under Wine: the test
// program's own folder, a library loaded by path, a scratch folder, waiting.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// The folder of the running test program, with a trailing backslash: bin/,
// where gpstmc.dll and VelmaroFM.dll lie too.
std::wstring programFolder();

class Library {
public:
    // besideIt: the libraries it imports are looked for in its own folder
    // first, as when a host loads a plug-in from its plug-in folder.
    explicit Library(const std::wstring &path, bool besideIt = false);
    ~Library();
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    bool loaded() const { return module_ != nullptr; }

    template <typename Function>
    Function get(const char *name) const
    {
        return reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(module_, name)));
    }

private:
    HMODULE module_;
};

// A fresh folder under the temporary folder, removed with what it holds.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const std::wstring &path() const { return path_; }  // trailing backslash
    void write(const std::wstring &relativePath, const std::string &contents);
    bool copyIn(const std::wstring &source, const std::wstring &relativePath);

private:
    std::wstring path_;
    std::vector<std::wstring> files_;
    std::vector<std::wstring> folders_;
};

// Polls until the condition holds or the time is up; true if it held.
bool waitFor(const std::function<bool()> &condition, DWORD timeoutMilliseconds);

/*
 * Builds a host-like folder for a test and takes it down again. Both constructors settle path_ and
 * hand over to Make, which clears the place, creates the folder with Plugins inside and, if asked,
 * enters it. The members previous_ and madeOnTheWay_ record what was really done, and the
 * destructor undoes just that. Files are put in through MakeFoldersTo, so a test need not create
 * the folders above them.
 */
#include "scratch_folder.h"

#include <windows.h>

#include "setup_step.h"

namespace {
bool MakeFolder(const std::wstring &path)
{
    if (CreateDirectoryW(path.c_str(), nullptr))
        return true;
    // Kept because GetFileAttributesW may replace the last error, and SetupStep should report why
    // the folder was not created.
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // One already there will do; a file of its name will not.
    SetLastError(error);
    return SetupStep(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY),
                     "make the folder", path);
}

bool WriteWhole(const std::wstring &path, const std::string &text)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!SetupStep(file != INVALID_HANDLE_VALUE, "create the file", path))
        return false;
    DWORD written = 0;
    // A write that succeeds but stores fewer bytes than asked counts as failed too.
    const bool ok =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
    SetupStep(ok, "write the file", path);
    CloseHandle(file);
    return ok;
}
}

ScratchFolder::ScratchFolder(Directory directory)
{
    static int counter = 0;
    wchar_t temp[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    // On failure path_ stays empty, which the destructor takes to mean that there is nothing to
    // remove.
    if (!SetupStep(length != 0 && length < MAX_PATH, "find the temporary folder", L"(GetTempPathW)"))
        return;
    // The process id keeps test programs running side by side apart, and the counter keeps apart
    // the folders of one program.
    path_ =
        std::wstring(temp) + L"velmaro-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
    Make(directory);
}

ScratchFolder::ScratchFolder(const std::wstring &path, Directory directory) : path_(path)
{
    // Starting at index 3 skips the backslash of "C:\". For C:\a\b\c the parents are C:\a and
    // C:\a\b; the last part is left to Make.
    for (size_t slash = path_.find(L'\\', 3); slash != std::wstring::npos; slash = path_.find(L'\\', slash + 1)) {
        const std::wstring parent = path_.substr(0, slash);
        // Only a folder created by this very call is recorded. One that was there already passes
        // through MakeFolder and is not removed later.
        if (CreateDirectoryW(parent.c_str(), nullptr))
            madeOnTheWay_.push_back(parent);
        else if (!MakeFolder(parent))
            return;
    }
    Make(directory);
}

void ScratchFolder::Make(Directory directory)
{
    // Clears what an earlier run may have left. If the folder still exists afterwards,
    // CreateDirectoryW fails and the test with it.
    RemoveTree(path_);
    if (!SetupStep(CreateDirectoryW(path_.c_str(), nullptr) != 0, "make the scratch folder", path_) ||
        !MakeFolder(Below(L"Plugins")))
        return;
    if (directory == MakeCurrentDirectory) {
        wchar_t current[MAX_PATH];
        const DWORD units = GetCurrentDirectoryW(MAX_PATH, current);
        if (!SetupStep(units != 0 && units < MAX_PATH, "read the current directory", L"(GetCurrentDirectoryW)"))
            return;
        // previous_ is set only once the folder was entered, so the destructor goes back only when
        // there is a change to undo.
        if (SetupStep(SetCurrentDirectoryW(path_.c_str()) != 0, "enter the scratch folder", path_))
            previous_ = current;
    }
}

ScratchFolder::~ScratchFolder()
{
    // Leaving comes first, as Windows does not remove a folder that is a process's current
    // directory.
    if (!previous_.empty())
        SetupStep(SetCurrentDirectoryW(previous_.c_str()) != 0, "go back to the directory", previous_);
    // With an empty path RemoveTree would search "\*", the root of the current drive.
    if (!path_.empty())
        RemoveTree(path_);
    // Innermost first, since RemoveDirectoryW takes only empty folders; one that has gained other
    // contents stays.
    for (auto made = madeOnTheWay_.rbegin(); made != madeOnTheWay_.rend(); ++made)
        RemoveDirectoryW(made->c_str());
}

bool ScratchFolder::MakeFoldersTo(const std::wstring &relative) const
{
    // For a\b\file.txt this makes a and then a\b; a name without a backslash needs no folder.
    for (size_t slash = relative.find(L'\\'); slash != std::wstring::npos; slash = relative.find(L'\\', slash + 1))
        if (!MakeFolder(Below(relative.substr(0, slash))))
            return false;
    return true;
}

bool ScratchFolder::Write(const std::wstring &relative, const std::string &text) const
{
    return MakeFoldersTo(relative) && WriteWhole(Below(relative), text);
}

bool ScratchFolder::CopyIn(const std::wstring &source, const std::wstring &relative) const
{
    return MakeFoldersTo(relative) && SetupStep(CopyFileW(source.c_str(), Below(relative).c_str(), FALSE) != 0,
                                                ("copy " + Utf8(source) + " to").c_str(), Below(relative));
}

bool ScratchFolder::SettingsFileExists() const
{
    return GetFileAttributesW(SettingsFile().c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ScratchFolder::ReadSettings() const { return ReadWholeFile(SettingsFile(), "the settings"); }

void RemoveTree(const std::wstring &folder)
{
    // Failures are not reported, and a folder that does not exist is simply passed over. The
    // search is closed before the folder is removed, as its open handle could keep the folder in
    // place.
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring path = folder + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

#include "scratch_folder.h"

#include <windows.h>

#include <fstream>
#include <sstream>

ScratchFolder::ScratchFolder(Directory directory)
{
    static int counter = 0;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path_ =
        std::wstring(temp) + L"velmaro-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
    Make(directory);
}

ScratchFolder::ScratchFolder(const std::wstring &path, Directory directory) : path_(path)
{
    for (size_t slash = path_.find(L'\\', 3); slash != std::wstring::npos; slash = path_.find(L'\\', slash + 1)) {
        const std::wstring parent = path_.substr(0, slash);
        if (CreateDirectoryW(parent.c_str(), nullptr))
            madeOnTheWay_.push_back(parent);
    }
    Make(directory);
}

void ScratchFolder::Make(Directory directory)
{
    RemoveTree(path_);
    CreateDirectoryW(path_.c_str(), nullptr);
    CreateDirectoryW(Below(L"Plugins").c_str(), nullptr);
    if (directory == MakeCurrentDirectory) {
        wchar_t current[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, current);
        previous_ = current;
        SetCurrentDirectoryW(path_.c_str());
    }
}

ScratchFolder::~ScratchFolder()
{
    if (!previous_.empty())
        SetCurrentDirectoryW(previous_.c_str());
    RemoveTree(path_);
    for (auto made = madeOnTheWay_.rbegin(); made != madeOnTheWay_.rend(); ++made)
        RemoveDirectoryW(made->c_str());
}

void ScratchFolder::MakeFoldersTo(const std::wstring &relative) const
{
    for (size_t slash = relative.find(L'\\'); slash != std::wstring::npos; slash = relative.find(L'\\', slash + 1))
        CreateDirectoryW(Below(relative.substr(0, slash)).c_str(), nullptr);
}

bool ScratchFolder::Write(const std::wstring &relative, const std::string &text) const
{
    MakeFoldersTo(relative);
    std::ofstream file(Below(relative).c_str(), std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file.flush());
}

bool ScratchFolder::CopyIn(const std::wstring &source, const std::wstring &relative) const
{
    MakeFoldersTo(relative);
    return CopyFileW(source.c_str(), Below(relative).c_str(), FALSE) != 0;
}

bool ScratchFolder::SettingsFileExists() const
{
    return GetFileAttributesW(SettingsFile().c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ScratchFolder::ReadSettings() const
{
    std::ifstream file(SettingsFile().c_str(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void RemoveTree(const std::wstring &folder)
{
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

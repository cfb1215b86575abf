#include "scratch_folder.h"

#include <windows.h>

#include <fstream>
#include <sstream>

ScratchFolder::ScratchFolder()
{
    static int counter = 0;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    previous_ = current;
    path_ = std::wstring(temp) + L"velmaro-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
    RemoveTree(path_);
    CreateDirectoryW(path_.c_str(), nullptr);
    CreateDirectoryW((path_ + L"\\Plugins").c_str(), nullptr);
    SetCurrentDirectoryW(path_.c_str());
}

ScratchFolder::~ScratchFolder()
{
    SetCurrentDirectoryW(previous_.c_str());
    RemoveTree(path_);
}

bool ScratchFolder::SettingsFileExists() const
{
    return GetFileAttributesW(SettingsFile().c_str()) != INVALID_FILE_ATTRIBUTES;
}

void ScratchFolder::WriteSettings(const std::string &text) const
{
    std::ofstream file(SettingsFile().c_str(), std::ios::binary | std::ios::trunc);
    file << text;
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

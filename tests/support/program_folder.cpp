/*
 * Cuts the running program's path at its last backslash; a path that fills MAX_PATH counts as
 * unreadable.
 */
#include "program_folder.h"

#include <windows.h>

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

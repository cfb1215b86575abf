/*
 * Finds the per-user copy of a host folder and hands it to a ScratchFolder.
 */
#include "virtual_store_copy.h"

#include <windows.h>

// substr(3) drops "C:\"; a shorter folder throws std::out_of_range.
VirtualStoreCopy::VirtualStoreCopy(const std::wstring &folder)
    : folder_(LocalAppData() + L"\\VirtualStore\\" + folder.substr(3), ScratchFolder::KeepCurrentDirectory)
{
}

std::wstring VirtualStoreCopy::LocalAppData()
{
    wchar_t path[MAX_PATH] = L"";
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? path : L"";
}

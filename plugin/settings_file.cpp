#include "settings_file.h"

DWORD WriteSettingsNumber(const wchar_t *file, const wchar_t *key, int32_t number)
{
    wchar_t text[16];
    wsprintfW(text, L"%d", number);
    // The profile function's answer alone tells whether the key was
    // written: on success it leaves a last error that means nothing.
    if (WritePrivateProfileStringW(SettingsSection, key, text, file))
        return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : ERROR_WRITE_FAULT;
}

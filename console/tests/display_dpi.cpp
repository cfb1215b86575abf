/*
 * Sets the user's LogPixels value for as long as the object lives. The constructor saves the
 * earlier value before overwriting it, and the destructor writes it back, or deletes the value if
 * there was none.
 */
#include "display_dpi.h"

namespace {
const wchar_t DesktopKey[] = L"Control Panel\\Desktop", LogPixels[] = L"LogPixels";
}

DisplayDpi::DisplayDpi(int pixelsPerInch)
{
    error_ = RegCreateKeyExW(HKEY_CURRENT_USER, DesktopKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                             &key_, nullptr);
    if (error_ != ERROR_SUCCESS)
        return;
    DWORD type = 0, size = sizeof previous_;
    // Only a value that was read and is a REG_DWORD counts as one to put back.
    hadValue_ = RegQueryValueExW(key_, LogPixels, nullptr, &type, reinterpret_cast<BYTE *>(&previous_), &size) ==
                    ERROR_SUCCESS &&
                type == REG_DWORD;
    const DWORD value = static_cast<DWORD>(pixelsPerInch);
    error_ = RegSetValueExW(key_, LogPixels, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof value);
}

DisplayDpi::~DisplayDpi()
{
    // The key stays null when it could not be opened, and then nothing was changed.
    if (key_ == nullptr)
        return;
    if (hadValue_)
        RegSetValueExW(key_, LogPixels, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&previous_), sizeof previous_);
    else
        RegDeleteValueW(key_, LogPixels);
    RegCloseKey(key_);
}

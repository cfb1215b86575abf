#include "registry_text.h"

#include <wchar.h>

RegistryText ReadRegistryText(HKEY key, const wchar_t *value, wchar_t *buffer, size_t units)
{
    if (units == 0)
        return RegistryText::TooLong;
    // The system writes no more than this, and says how much it would need
    // (ERROR_MORE_DATA) instead of writing more.
    const size_t capacity = units * sizeof(wchar_t);
    DWORD type = 0, bytes = capacity > MAXDWORD ? MAXDWORD : static_cast<DWORD>(capacity);
    const LONG result = RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE *>(buffer), &bytes);
    if (result == ERROR_MORE_DATA) {
        buffer[0] = L'\0';
        return RegistryText::TooLong;
    }
    if (result != ERROR_SUCCESS || type != REG_SZ) {
        buffer[0] = L'\0';
        return RegistryText::Absent;
    }
    // A value may be stored with its terminator or without one.
    const size_t length = wcsnlen(buffer, (bytes < capacity ? bytes : capacity) / sizeof(wchar_t));
    if (length == units) {
        buffer[0] = L'\0';
        return RegistryText::TooLong;
    }
    buffer[length] = L'\0';
    return RegistryText::Read;
}

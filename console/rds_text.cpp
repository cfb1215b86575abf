/*
 * Allocates the RDS buffers and converts their UTF-16 text to the system's 8-bit code page,
 * measuring the result before writing it.
 */
#include "rds_text.h"

#include <windows.h>

#include <cwchar>

std::unique_ptr<wchar_t[]> NewRdsBuffer() { return std::make_unique<wchar_t[]>(RdsBufferUnits); }

std::string RdsBufferText(const wchar_t *buffer)
{
    const int units = static_cast<int>(wcsnlen(buffer, RdsBufferUnits));
    if (units == 0)
        return std::string();
    // With an explicit length and no output buffer, this returns the bytes needed, without a
    // terminator.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, buffer, units, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, buffer, units, text.data(), bytes, nullptr, nullptr);
    return text;
}

// A text value of the registry read into a fixed buffer of the caller's,
// never past its end: a value too long for it is told apart, not cut, so
// that a name of that length is never taken for a shorter one.
#pragma once

#include <windows.h>

#include <stddef.h>

enum class RegistryText {
    Read,     // the buffer holds the value, terminated
    TooLong,  // the value and its terminator do not fit; the buffer is empty
    Absent    // no such value, not REG_SZ, or not readable; the buffer is empty
};

// value under key, REG_SZ, into buffer of units (at least 1) wide characters.
RegistryText ReadRegistryText(HKEY key, const wchar_t *value, wchar_t *buffer, size_t units);

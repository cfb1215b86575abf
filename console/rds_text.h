// The RDS buffers the console lends the plug-in: 512 bytes, filled by the
// receiver with UTF-16 text that it may leave without a terminator.
#pragma once

#include <stddef.h>

#include <memory>
#include <string>

constexpr size_t RdsBufferUnits = 512 / sizeof(wchar_t);

// A zeroed buffer from the heap, given back when it goes out of scope.
std::unique_ptr<wchar_t[]> NewRdsBuffer();

// The buffer's text in the system's 8-bit code page. It ends at the first
// zero code unit, or at the end of the buffer if there is none: nothing
// beyond the buffer is ever read.
std::string RdsBufferText(const wchar_t *buffer);

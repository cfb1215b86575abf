// Frequencies as fmctl reads and writes them: MHz with a point as the
// decimal separator, whatever the user's locale says.
#pragma once

#include <stdint.h>

#include <string>

// The FM band the receiver covers, in kHz.
const uint32_t BandLowKilohertz = 87500;
const uint32_t BandHighKilohertz = 108000;

// "101.1" -> 101100 kHz. At most three decimals; false for anything else
// (a comma, a sign, letters, zero, above 999.999 MHz).
bool ParseMegahertz(const std::wstring &text, uint32_t &kilohertz);
// 101100 -> "101.10": two decimals, the kHz below 10 dropped.
std::wstring FormatMegahertz(int64_t kilohertz);

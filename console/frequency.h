// The frequency field holds megahertz with two decimals; the plug-in takes
// and gives kilohertz.
#pragma once

#include <stdint.h>

#include <string>

// Text in MHz times 1000, truncated toward zero. Raises EConvertError when
// the text is not a number or does not fit in 32 bits.
uint32_t MegahertzTextToKilohertz(const std::string &text);
// The field's number truncated toward zero.
int32_t WholeMegahertz(const std::string &text);

std::string MegahertzText(double megahertz);
std::string KilohertzToMegahertzText(int32_t kilohertz);

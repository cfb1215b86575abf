#include "frequency.h"

#include <cmath>

#include "forms/exceptions.h"
#include "forms/numbers.h"

namespace {
const char FieldPattern[] = "%3.2f";

// Whole part of a value bound for a 32-bit argument, signed or unsigned;
// beyond that range the conversion is refused rather than undefined.
int64_t Whole32(double value, const std::string &text)
{
    const double whole = std::trunc(value);
    if (whole < -2147483648.0 || whole > 4294967295.0)
        throw EConvertError("'" + text + "' is out of range");
    return static_cast<int64_t>(whole);
}
}

uint32_t MegahertzTextToKilohertz(const std::string &text)
{
    return static_cast<uint32_t>(Whole32(StrToFloat(text) * 1000, text));
}

int32_t WholeMegahertz(const std::string &text)
{
    return static_cast<int32_t>(static_cast<uint32_t>(Whole32(StrToFloat(text), text)));
}

std::string MegahertzText(double megahertz) { return Format(FieldPattern, megahertz); }

std::string KilohertzToMegahertzText(int32_t kilohertz) { return MegahertzText(kilohertz / 1000.0); }

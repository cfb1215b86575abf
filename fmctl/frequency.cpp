/*
 * Converts between text in MHz and whole kHz with integers alone, so no decimal is rounded on the
 * way in. The way out cuts to two decimals, so a value may not come back whole: 87555 becomes
 * 87.55, which reads as 87550.
 */
#include "frequency.h"

// Read by hand: the C runtime's conversions follow the locale.
bool ParseMegahertz(const std::wstring &text, uint32_t &kilohertz)
{
    uint32_t whole = 0, fraction = 0;
    size_t i = 0, wholeDigits = 0, decimals = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i, ++wholeDigits) {
        whole = whole * 10 + static_cast<uint32_t>(text[i] - L'0');
        // A fourth digit fails here, even after leading zeros, so whole cannot overflow.
        if (wholeDigits >= 3)
            return false;
    }
    if (wholeDigits == 0)
        return false;
    if (i < text.size() && text[i] == L'.') {
        for (++i; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i, ++decimals) {
            if (decimals >= 3)
                return false;
            fraction = fraction * 10 + static_cast<uint32_t>(text[i] - L'0');
        }
        if (decimals == 0)
            return false;
    }
    if (i != text.size())
        return false;
    // Pads to three decimals: 101.1 leaves fraction at 1, which becomes 100, and the result is
    // 101100.
    for (; decimals < 3; ++decimals)
        fraction *= 10;
    kilohertz = whole * 1000 + fraction;
    return kilohertz != 0;
}

std::wstring FormatMegahertz(int64_t kilohertz)
{
    const bool negative = kilohertz < 0;
    const int64_t hundredths = (negative ? -kilohertz : kilohertz) / 10;
    std::wstring decimals = std::to_wstring(hundredths % 100);
    if (decimals.size() < 2)
        decimals.insert(0, 1, L'0');
    return (negative ? L"-" : L"") + std::to_wstring(hundredths / 100) + L"." + decimals;
}

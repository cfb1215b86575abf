/*
 * Converts between double and text written with the user's decimal separator. StrToFloat checks
 * the syntax itself while building a copy with a point, and strtod sees only that copy; Format
 * prints first and swaps the points afterwards. The overloads without a separator take it from
 * DecimalSeparator.
 */
#include "numbers.h"

#include <windows.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "exceptions.h"

char DecimalSeparator()
{
    // Read once, on the first call, so a later change of the setting is not seen. The returned
    // length includes the terminating null, hence more than 1 for a usable separator; otherwise a
    // point is used.
    static const char separator = [] {
        char text[8] = "";
        return GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, sizeof text) > 1 ? text[0] : '.';
    }();
    return separator;
}

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// The cast matters: isdigit is undefined for the negative values a signed char can hold.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

[[noreturn]] void NotANumber(const std::string &text)
{
    throw EConvertError("'" + text + "' is not a valid floating point value");
}
}

double StrToFloat(const std::string &text) { return StrToFloat(text, DecimalSeparator()); }

double StrToFloat(const std::string &text, char separator)
{
    size_t at = 0, end = text.size();
    while (at < end && IsBlank(text[at]))
        ++at;
    while (end > at && IsBlank(text[end - 1]))
        --end;

    // Rewritten with a point, so that strtod of the "C" locale reads it.
    std::string plain;
    if (at < end && (text[at] == '+' || text[at] == '-'))
        plain += text[at++];
    size_t digits = 0;
    for (; at < end && IsDigit(text[at]); ++at, ++digits)
        plain += text[at];
    if (at < end && text[at] == separator) {
        plain += '.';
        for (++at; at < end && IsDigit(text[at]); ++at, ++digits)
            plain += text[at];
    }
    // Digits on either side are enough: with a comma as separator "5," and ",5" pass, "," alone
    // does not.
    if (digits == 0)
        NotANumber(text);
    if (at < end && (text[at] == 'e' || text[at] == 'E')) {
        plain += 'e';
        ++at;
        if (at < end && (text[at] == '+' || text[at] == '-'))
            plain += text[at++];
        size_t exponentDigits = 0;
        for (; at < end && IsDigit(text[at]); ++at, ++exponentDigits)
            plain += text[at];
        if (exponentDigits == 0)
            NotANumber(text);
    }
    // With a comma as separator "89,2" is used up, but "89.2" stops at the point and is rejected.
    if (at != end)
        NotANumber(text);

    double value = std::strtod(plain.c_str(), nullptr);
    // "1e999" is well formed but overflows to infinity, so it is refused here.
    if (!std::isfinite(value))
        NotANumber(text);
    return value;
}

std::string Format(const char *pattern, double value) { return Format(pattern, value, DecimalSeparator()); }

std::string Format(const char *pattern, double value, char separator)
{
    char text[64];
    int length = std::snprintf(text, sizeof text, pattern, value);
    // snprintf returns the length it wanted, not what it wrote: 1e60 with "%.2f" wants 64
    // characters and is cut to 63. A negative result gives an empty string.
    std::string formatted(text, length < 0 ? 0 : static_cast<size_t>(length) < sizeof text ? length : sizeof text - 1);
    for (char &c : formatted)
        if (c == '.')
            c = separator;
    return formatted;
}

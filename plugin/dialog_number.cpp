/*
 * Parses a number field in one forward pass, with no failure result.
 */
#include "dialog_number.h"

namespace {
bool IsWhiteSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
}

int32_t ParseDialogNumber(const wchar_t *text)
{
    while (IsWhiteSpace(*text))
        ++text;
    bool negative = false;
    if (*text == L'-' || *text == L'+')
        negative = *text++ == L'-';
    uint32_t magnitude = 0;
    for (; IsDigit(*text); ++text)
        magnitude = magnitude * 10u + static_cast<uint32_t>(*text - L'0');
    // Negating while unsigned keeps wrapping defined: "-1" becomes 0xFFFFFFFF, which converts to
    // -1.
    return static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

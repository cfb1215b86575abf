// Numbers as the user writes them: decimal texts with the user's decimal
// separator, read and written the same way so that the two agree.
#pragma once

#include <string>

// The decimal separator of the user's locale, read once.
char DecimalSeparator();

// Blanks around, an optional sign, digits with at most one separator, an
// optional exponent. Anything else raises EConvertError naming the text.
double StrToFloat(const std::string &text);
double StrToFloat(const std::string &text, char separator);

// printf-style formatting of one floating-point value (e.g. "%3.2f"), the
// point replaced by the decimal separator.
std::string Format(const char *pattern, double value);
std::string Format(const char *pattern, double value, char separator);

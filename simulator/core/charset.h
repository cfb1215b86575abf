// The RDS basic character table (the default code table for PS and radio
// text) and the UTF-8 / UTF-16 conversions around it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The UTF-16 code unit for one RDS character. Control codes and unassigned
// positions come out as a space, so that a display never shows them raw.
char16_t rdsCharToUtf16(uint8_t code);

// The RDS character for a code unit; '?' when the table has no such character.
uint8_t utf16ToRdsChar(char16_t unit);

std::u16string rdsToUtf16(std::string_view rdsChars);

// Text that a person wrote (UTF-8) as RDS characters.
std::string utf8ToRds(std::string_view utf8);

// Malformed input becomes U+FFFD; only the basic plane is needed here, other
// characters are carried as surrogate pairs.
std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);

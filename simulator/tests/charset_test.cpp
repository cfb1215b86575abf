/*
 * Checks the conversions between RDS character codes, UTF-16 and UTF-8. Chosen positions of the
 * table are compared with fixed values, and the assigned codes are then sent there and back.
 * Characters without an RDS code, malformed UTF-8 and a lone surrogate must each give a substitute
 * and not stop the conversion.
 */
#include "charset.h"

#include <gtest/gtest.h>

namespace {

struct CharCase {
    uint8_t code;
    char16_t unit;
};

class RdsCharacterTable : public ::testing::TestWithParam<CharCase> {};

TEST_P(RdsCharacterTable, MapsToUtf16AndBack)
{
    EXPECT_EQ(rdsCharToUtf16(GetParam().code), GetParam().unit);
    // Control codes and unassigned places also read as a space, so a space cannot lead back to
    // each code it came from.
    if (GetParam().unit != u' ') {
        EXPECT_EQ(utf16ToRdsChar(GetParam().unit), GetParam().code);
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, RdsCharacterTable,
                         ::testing::Values(CharCase{0x20, u' '}, CharCase{0x41, u'A'}, CharCase{0x7A, u'z'},
                                           // the four places where the table leaves ASCII
                                           CharCase{0x24, u'\u00A4'}, CharCase{0x5E, u'\u2015'},
                                           CharCase{0x60, u'\u2016'}, CharCase{0x7E, u'\u00AF'},
                                           // one from each upper row
                                           CharCase{0x80, u'\u00E1'}, CharCase{0x8D, u'\u00DF'},
                                           CharCase{0x91, u'\u00E4'}, CharCase{0xA9, u'\u20AC'}, CharCase{0xAB, u'$'},
                                           CharCase{0xBB, u'\u00B0'}, CharCase{0xC4, u'\u00CD'},
                                           CharCase{0xD7, u'\u00D6'}, CharCase{0xE3, u'\u0152'},
                                           CharCase{0xFE, u'\u0167'},
                                           // control codes and unassigned places show as a space
                                           CharCase{0x00, u' '}, CharCase{0x0D, u' '}, CharCase{0x7F, u' '},
                                           CharCase{0xFF, u' '}));

TEST(RdsCharacterTable, EveryAssignedCharacterIsDistinct)
{
    // Leaves out 0x20, 0x7F and 0xFF, which all read as a space. If two other codes shared a
    // character, the way back could return only one of them and the other would fail.
    for (int a = 0x21; a < 0xFF; ++a) {
        if (a == 0x7F)
            continue;
        EXPECT_EQ(utf16ToRdsChar(rdsCharToUtf16(static_cast<uint8_t>(a))), a) << std::hex << a;
    }
}

TEST(RdsCharacterTable, UnknownCharacterBecomesQuestionMark)
{
    EXPECT_EQ(utf16ToRdsChar(u'\u4E2D'), '?');
    // The bytes E2 80 93 are an en dash, which becomes "?", while ö and € have codes of their own,
    // 0x97 and 0xA9.
    EXPECT_EQ(utf8ToRds("Köln \xE2\x80\x93 €"), std::string("K\x97ln ? \xA9"));
}

TEST(Utf, RoundTripsThroughUtf16)
{
    std::string text = "Grüße € \xF0\x9F\x93\xBB";  // a radio emoji outside the basic plane
    std::u16string units = utf8ToUtf16(text);
    // Five letters, two spaces and the euro sign take one unit each, and the emoji takes a
    // surrogate pair: 8 + 2 = 10.
    EXPECT_EQ(units.size(), 10u);
    EXPECT_EQ(utf16ToUtf8(units), text);
}

struct MalformedCase {
    const char *label;
    std::string bytes;
};

class MalformedUtf8 : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedUtf8, BecomesReplacementCharacters)
{
    // The letters on both sides show that decoding resumes after the bad bytes and does not
    // swallow the "b".
    std::u16string units = utf8ToUtf16("a" + GetParam().bytes + "b");
    // At least one replacement is required; how many a sequence yields is left open.
    ASSERT_GE(units.size(), 3u);
    EXPECT_EQ(units.front(), u'a');
    EXPECT_EQ(units.back(), u'b');
    for (size_t i = 1; i + 1 < units.size(); ++i)
        EXPECT_EQ(units[i], u'\uFFFD');
}

// Decoded without checks, C0 AF would give "/", ED A0 80 the surrogate U+D800, and F4 90 80 80
// U+110000, one past the last code point.
INSTANTIATE_TEST_SUITE_P(Bytes, MalformedUtf8,
                         ::testing::Values(MalformedCase{"LoneContinuation", "\x80"},
                                           MalformedCase{"TruncatedSequence", "\xE2\x82"},
                                           MalformedCase{"Overlong", "\xC0\xAF"},
                                           MalformedCase{"Surrogate", "\xED\xA0\x80"},
                                           MalformedCase{"BeyondUnicode", "\xF4\x90\x80\x80"}),
                         [](const ::testing::TestParamInfo<MalformedCase> &info) { return info.param.label; });

// EF BF BD is U+FFFD in UTF-8.
TEST(Utf, LoneSurrogateBecomesReplacement) { EXPECT_EQ(utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD"); }

}  // namespace

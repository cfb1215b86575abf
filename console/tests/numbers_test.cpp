// Number texts of the form layer.
#include <gtest/gtest.h>

#include "forms/exceptions.h"
#include "forms/numbers.h"

namespace {

TEST(Numbers, ReadsDecimalTextsWithTheGivenSeparator)
{
    // Signs, surrounding blanks, leading zeros, a bare leading or trailing separator and an
    // exponent are all accepted. With ',' the text "8,75E+1" is 8.75 times ten, so 87.5.
    const struct {
        const char *text;
        char separator;
        double value;
    } cases[] = {
        {"89.2", '.', 89.2}, {"89,2", ',', 89.2},    {"  104.50 ", '.', 104.5}, {"-0.5", '.', -0.5},
        {"+7", '.', 7},      {"108", ',', 108},      {".5", '.', 0.5},          {"5.", '.', 5},
        {"1e2", '.', 100},   {"8,75E+1", ',', 87.5}, {"007", '.', 7},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(c.value, StrToFloat(c.text, c.separator)) << c.text << " with " << c.separator;
}

TEST(Numbers, TextThatIsNotANumberRaisesAConversionErrorNamingIt)
{
    // A separator other than the given one is refused both ways: "89,2" fails with '.' and "89.2"
    // with ','. Forms that the C library's strtod would accept, such as "inf", "nan" and "0x10",
    // must raise too, and "1e999" must raise rather than become infinity.
    const struct {
        const char *text;
        char separator;
    } cases[] = {
        {"", '.'},    {"abc", '.'},  {"89,2", '.'}, {"89.2", ','}, {"89.2.1", '.'}, {"- 5", '.'},
        {"9x", '.'},  {".", '.'},    {"1e", '.'},   {"1e+", '.'},  {"1e999", '.'},  {"inf", '.'},
        {"nan", '.'}, {"0x10", '.'}, {"8 9", '.'},  {"+-1", '.'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "' with '" << c.separator << "'");
        try {
            StrToFloat(c.text, c.separator);
            // Reached only when StrToFloat returns. An exception of another type leaves the try
            // block and fails the test.
            ADD_FAILURE() << "'" << c.text << "' was read as a number";
        } catch (const EConvertError &error) {
            EXPECT_EQ("'" + std::string(c.text) + "' is not a valid floating point value", error.what());
        }
    }
}

TEST(Numbers, FormatsWithTheGivenSeparator)
{
    // The width 3 is a minimum and pads none of these, as even "0.00" has four characters.
    EXPECT_EQ("89.20", Format("%3.2f", 89.2, '.'));
    EXPECT_EQ("89,20", Format("%3.2f", 89.2, ','));
    EXPECT_EQ("104,50", Format("%3.2f", 104.5, ','));
    EXPECT_EQ("0.00", Format("%3.2f", 0.0, '.'));
}

}  // namespace

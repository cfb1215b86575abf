// Number texts of the form layer and the console's frequency conversions.
#include <float.h>

#include <gtest/gtest.h>

#include "forms/exceptions.h"
#include "forms/numbers.h"
#include "frequency.h"

namespace {

TEST(Numbers, ReadsDecimalTextsWithTheGivenSeparator)
{
    const struct {
        const char *text;
        char separator;
        double value;
    } cases[] = {
        {"89.2", '.', 89.2},   {"89,2", ',', 89.2},     {"  104.50 ", '.', 104.5}, {"-0.5", '.', -0.5},
        {"+7", '.', 7},        {"108", ',', 108},       {".5", '.', 0.5},          {"5.", '.', 5},
        {"1e2", '.', 100},     {"8,75E+1", ',', 87.5},  {"007", '.', 7},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(c.value, StrToFloat(c.text, c.separator)) << c.text << " with " << c.separator;
}

TEST(Numbers, TextThatIsNotANumberRaisesAConversionErrorNamingIt)
{
    const struct {
        const char *text;
        char separator;
    } cases[] = {
        {"", '.'},     {"abc", '.'},   {"89,2", '.'}, {"89.2", ','}, {"89.2.1", '.'}, {"- 5", '.'},
        {"9x", '.'},   {".", '.'},     {"1e", '.'},   {"1e+", '.'},  {"1e999", '.'},  {"inf", '.'},
        {"nan", '.'},  {"0x10", '.'},  {"8 9", '.'},  {"+-1", '.'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "' with '" << c.separator << "'");
        try {
            StrToFloat(c.text, c.separator);
            ADD_FAILURE() << "'" << c.text << "' was read as a number";
        } catch (const EConvertError &error) {
            EXPECT_EQ("'" + std::string(c.text) + "' is not a valid floating point value", error.what());
        }
    }
}

TEST(Numbers, FormatsWithTheGivenSeparator)
{
    EXPECT_EQ("89.20", Format("%3.2f", 89.2, '.'));
    EXPECT_EQ("89,20", Format("%3.2f", 89.2, ','));
    EXPECT_EQ("104,50", Format("%3.2f", 104.5, ','));
    EXPECT_EQ("0.00", Format("%3.2f", 0.0, '.'));
}

TEST(Frequency, EveryTwoDecimalFrequencyOfTheBandSurvivesTextToKilohertzToText)
{
    for (int hundredths = 8750; hundredths <= 10800; ++hundredths) {
        const std::string fraction = std::to_string(100 + hundredths % 100).substr(1);
        const std::string text = std::to_string(hundredths / 100) + DecimalSeparator() + fraction;
        const uint32_t kilohertz = MegahertzTextToKilohertz(text);
        EXPECT_EQ(static_cast<uint32_t>(hundredths) * 10, kilohertz) << text;
        EXPECT_EQ(text, KilohertzToMegahertzText(static_cast<int32_t>(kilohertz)));
    }
}

#if defined(__i386__)
// The whole band, text to kHz, as the 32-bit build converts it. Should the
// product ever reach the truncation still in an x87 register at 64-bit
// precision, 87.6 * 1000 would be 87599.99999999999432 and give 87599.
void ExpectBandConvertsExactly()
{
    for (int hundredths = 8750; hundredths <= 10800; ++hundredths) {
        const std::string fraction = std::to_string(100 + hundredths % 100).substr(1);
        const std::string text = std::to_string(hundredths / 100) + DecimalSeparator() + fraction;
        ASSERT_EQ(static_cast<uint32_t>(hundredths) * 10, MegahertzTextToKilohertz(text)) << text;
    }
}

// Only the 32-bit build computes with the x87; the 64-bit twin uses SSE.
TEST(Frequency, BandConvertsExactlyWithTheX87AtExtendedPrecision)
{
    const unsigned int previous = _controlfp(0, 0);
    _controlfp(_PC_64, _MCW_PC);
    ExpectBandConvertsExactly();
    _controlfp(previous, _MCW_PC);
}
#endif

TEST(Frequency, ConvertsByTruncatingTowardZero)
{
    const std::string sep(1, DecimalSeparator());
    EXPECT_EQ(89200u, MegahertzTextToKilohertz("89" + sep + "2"));
    EXPECT_EQ(89250u, MegahertzTextToKilohertz("89" + sep + "25"));
    EXPECT_EQ(89999u, MegahertzTextToKilohertz("89" + sep + "9999"));
    EXPECT_EQ(89, WholeMegahertz("89" + sep + "20"));
    EXPECT_EQ(89, WholeMegahertz("89" + sep + "99"));
    EXPECT_EQ(0, WholeMegahertz("-0" + sep + "5"));
    EXPECT_EQ(-3, WholeMegahertz("-3" + sep + "7"));
    EXPECT_EQ("91" + sep + "30", KilohertzToMegahertzText(91300));
    EXPECT_EQ("104" + sep + "50", KilohertzToMegahertzText(104500));
}

TEST(Frequency, ValueBeyond32BitsIsRefusedNotWrapped)
{
    EXPECT_THROW(MegahertzTextToKilohertz("5000000"), EConvertError);  // 5e9 kHz
    EXPECT_THROW(WholeMegahertz("1e10"), EConvertError);
    EXPECT_EQ(4294967000u, MegahertzTextToKilohertz("4294967"));
}

}  // namespace

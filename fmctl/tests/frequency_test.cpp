// MHz texts as fmctl reads and prints them, a point before the decimals.
#include <gtest/gtest.h>

#include "command_line.h"
#include "frequency.h"

TEST(FmctlFrequency, ReadsMegahertzWithAPoint)
{
    // At most three digits stand before the point and one to three after it, and zero is refused
    // however it is written. The last text holds an Arabic-Indic digit, which must not count as a
    // digit.
    const struct {
        const wchar_t *text;
        bool valid;
        uint32_t kilohertz;
    } cases[] = {
        {L"101.1", true, 101100}, {L"87.65", true, 87650},    {L"100", true, 100000}, {L"99.999", true, 99999},
        {L"0.1", true, 100},      {L"999.999", true, 999999}, {L"101,1", false, 0},   {L"101.", false, 0},
        {L".5", false, 0},        {L"-101.1", false, 0},      {L"+101.1", false, 0},  {L"101.1234", false, 0},
        {L"1000", false, 0},      {L"0", false, 0},           {L"0.000", false, 0},   {L"", false, 0},
        {L"1e2", false, 0},       {L" 101.1", false, 0},      {L"101.1 ", false, 0},  {L"10\x0661.1", false, 0},
    };
    for (const auto &test : cases) {
        // Each character is narrowed to a char, so U+0661 shows as "a" in the trace.
        SCOPED_TRACE(testing::Message() << "\"" << std::string(test.text, test.text + wcslen(test.text)) << "\"");
        uint32_t kilohertz = 0;
        EXPECT_EQ(ParseMegahertz(test.text, kilohertz), test.valid);
        // For a refused text only the return value is checked, not what is left in kilohertz.
        if (test.valid) {
            EXPECT_EQ(kilohertz, test.kilohertz);
        }
    }
}

TEST(FmctlFrequency, PrintsTwoDecimalsWithAPoint)
{
    EXPECT_EQ(FormatMegahertz(101100), L"101.10");
    EXPECT_EQ(FormatMegahertz(87650), L"87.65");
    // The third decimal is cut off, not rounded: 87659 kHz would round to 87.66.
    EXPECT_EQ(FormatMegahertz(87659), L"87.65");
    EXPECT_EQ(FormatMegahertz(100), L"0.10");
    EXPECT_EQ(FormatMegahertz(0), L"0.00");
    // Whole megahertz are 0 here, so the sign cannot come from them.
    EXPECT_EQ(FormatMegahertz(-100), L"-0.10");
}

TEST(FmctlCommandLine, OptionsComeBeforeTheCommandAndTheLastHostWins)
{
    Options options;
    std::wstring problem;
    ASSERT_TRUE(ParseCommandLine({L"--host", L"C:\\A", L"--json", L"--host", L"C:\\B", L"rds", L"--watch", L"30"},
                                 options, problem))
        << std::string(problem.begin(), problem.end());
    EXPECT_EQ(options.host, L"C:\\B");
    EXPECT_TRUE(options.json);
    EXPECT_EQ(options.command, Command::Rds);
    EXPECT_EQ(options.watchSeconds, 30);
    // The --json accepted before rds above is refused after info.
    EXPECT_FALSE(ParseCommandLine({L"info", L"--json"}, options, problem));
}

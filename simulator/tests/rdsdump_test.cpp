#include "dump.h"

#include <gtest/gtest.h>

#include <sstream>

#include "group_builders.h"
#include "hexlog.h"

namespace {

std::string logOf(const std::vector<RdsGroup> &groups)
{
    std::string log = "<recorder=\"test\">\n% a comment\n";
    for (const auto &group : groups)
        log += formatHexGroup(group) + " @07:30:00.00\n";
    return log;
}

std::string dump(const std::string &log, DumpCounts *counts = nullptr)
{
    std::istringstream in(log);
    std::ostringstream out;
    DumpCounts result = dumpRds(in, out);
    if (counts)
        *counts = result;
    return out.str();
}

constexpr uint16_t kPi = 0xC201;

TEST(Rdsdump, PrintsALineForEachNewValue)
{
    std::vector<RdsGroup> groups = {groupOf(kPi, 0x1000, 0, 0)};
    for (int pass = 0; pass < 3; ++pass) {  // repeated: printed once
        for (const auto &group : nameCycle(kPi, "VELMARO "))
            groups.push_back(group);
    }
    for (int pass = 0; pass < 2; ++pass) {  // the first only heard
        for (const auto &group : textPassA(kPi, false, "Say \"hi\"\\   \r"))
            groups.push_back(group);
    }
    groups.push_back(clockGroup(kPi, {61390, 7, 30, 2}));
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto &group : nameCycle(kPi, "NEW NAME"))
            groups.push_back(group);
    }

    DumpCounts counts;
    EXPECT_EQ(dump(logOf(groups), &counts), "{\"pi\":\"0xC201\",\"ps\":\"VELMARO \"}\n"
                                            "{\"pi\":\"0xC201\",\"radiotext\":\"Say \\\"hi\\\"\\\\\"}\n"
                                            "{\"pi\":\"0xC201\",\"clock_time\":\"2026-12-16T08:30:00+01:00\"}\n"
                                            "{\"pi\":\"0xC201\",\"ps\":\"NEW NAME\"}\n");
    EXPECT_EQ(counts.groups, groups.size());
    EXPECT_EQ(counts.linesWritten, 4u);
}

TEST(Rdsdump, WritesUtf8AndNamesTheNewStationAfterAPiChange)
{
    std::vector<RdsGroup> groups = {groupOf(kPi, 0x1000, 0, 0)};
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto &group : nameCycle(kPi, "K\x97ln FM"))
            groups.push_back(group);
    }
    // The new station's name arrives afresh: twice.
    groups.push_back(groupOf(0xD3C2, 0x1000, 0, 0));
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto &group : nameCycle(0xD3C2, "K\x97ln FM"))
            groups.push_back(group);
    }
    EXPECT_EQ(dump(logOf(groups)), "{\"pi\":\"0xC201\",\"ps\":\"Köln FM \"}\n"
                                   "{\"pi\":\"0xD3C2\",\"ps\":\"Köln FM \"}\n");
}

TEST(Rdsdump, EmptyOrGrouplessInputPrintsNothing)
{
    DumpCounts counts;
    EXPECT_EQ(dump("", &counts), "");
    EXPECT_EQ(dump("% only\n<header>\nnot a group\n", &counts), "");
    EXPECT_EQ(counts.groups, 0u);
}

struct IsoCase {
    ClockTime time;
    const char *text;
};

class IsoTime : public ::testing::TestWithParam<IsoCase> {};

TEST_P(IsoTime, CarriesTheLocalOffset) { EXPECT_EQ(isoLocalTime(GetParam().time), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Offsets, IsoTime,
                         ::testing::Values(IsoCase{{2026, 12, 16, 8, 30, 60}, "2026-12-16T08:30:00+01:00"},
                                           IsoCase{{2026, 1, 2, 3, 4, 0}, "2026-01-02T03:04:00+00:00"},
                                           IsoCase{{1999, 12, 31, 19, 15, -330}, "1999-12-31T19:15:00-05:30"}));

TEST(Rdsdump, JsonEscapesControlCharacters) { EXPECT_EQ(jsonString(std::string("a\x01z\n")), "\"a\\u0001z\\u000a\""); }

}  // namespace

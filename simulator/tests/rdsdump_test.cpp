/*
 * Feeds rdsdump recordings as text and checks the JSON lines it prints. Groups come from the
 * builders or the encoder, are written out as hex lines, and dump runs dumpRds over string streams
 * to return the output and, if asked, the counts. The short tests compare whole outputs, while the
 * long one picks lines apart with field and compares what was shown with what was sent, station by
 * station. The last tests call isoLocalTime and jsonString directly.
 */
#include "dump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "bit_errors.h"
#include "block_noise.h"
#include "group_builders.h"
#include "hexlog.h"
#include "rds_encoder.h"

namespace {

std::string logOf(const std::vector<RdsGroup> &groups)
{
    // Neither of these lines holds a group, so comparing counts.groups with the number of groups
    // also checks that they are passed over uncounted.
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
    // The first group only offers the PI and the next one locks it, so this one is spent before
    // the name starts and the first pass counts in full.
    std::vector<RdsGroup> groups = {groupOf(kPi, 0x1000, 0, 0)};
    for (int pass = 0; pass < 3; ++pass) {  // repeated: printed once
        for (const auto &group : nameCycle(kPi, "VELMARO "))
            groups.push_back(group);
    }
    for (int pass = 0; pass < 2; ++pass) {  // the first only heard
        for (const auto &group : textPassA(kPi, false, "Say \"hi\"\\   \r"))
            groups.push_back(group);
    }
    // 61390 is the Modified Julian Day of 2026-12-16, the time is UTC and the 2 counts half hours,
    // so 07:30 prints as 08:30 with +01:00.
    groups.push_back(clockGroup(kPi, {61390, 7, 30, 2}));
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto &group : nameCycle(kPi, "NEW NAME"))
            groups.push_back(group);
    }

    DumpCounts counts;
    // The name keeps its padding to eight characters, but the text loses its trailing spaces and
    // carriage return.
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
        // Byte 0x97 is ö in the RDS character set and becomes two bytes in UTF-8; the seven
        // characters sent come out padded to eight.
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

// The value of one field in a line rdsdump printed, or nothing; the texts
// here hold no quotes or backslashes.
std::optional<std::string> field(const std::string &line, const std::string &name)
{
    // The quotes and colon are part of the key, so a name matches only as a whole key, not as part
    // of a longer one.
    std::string key = "\"" + name + "\":\"";
    size_t at = line.find(key);
    if (at == std::string::npos)
        return std::nullopt;
    at += key.size();
    return line.substr(at, line.find('"', at) - at);
}

// Recordings of our own making: stations from our encoder, one after the
// other as a listener tunes through them, through block loss and with bit
// errors planted that error correction let through. What rdsdump prints is
// only, and all, of what each station sent.
TEST(Rdsdump, RecordingsWithPlantedBitErrorsShowOnlyAndAllOfWhatWasSent)
{
    struct Station {
        EncoderSettings settings;
        std::set<std::string> names, texts;
    };
    std::vector<Station> stations;
    auto add = [&](uint16_t pi, const std::string &name, const std::vector<std::string> &texts) {
        EncoderSettings settings;
        settings.programmeId = pi;
        settings.stationName = name;
        settings.radioTexts = texts;
        settings.clockOffsetHalfHours = 2;
        std::string padded = name;
        // A name is shown at its full eight characters, so "CITY" has to be expected with four
        // trailing spaces.
        padded.resize(8, ' ');
        stations.push_back({settings, {padded}, {texts.begin(), texts.end()}});
    };
    add(0xC201, "VELMARO",
        {"Velmaro FM - the sound of the simulated band", "News and weather at the top of every hour"});
    add(0xD3C2, "KISS FM",
        {"Kiss FM: the beat of the city", "Call the studio on 555 0189",
         "Traffic news on the hour, every hour, all day long here on air"});
    add(0xC204, "ROMANTIC", {"Radio Romantic - 101.9 FM - Bucuresti"});
    add(0x2F1A, "CITY", {"City FM: traffic, talk and the charts"});

    std::string log = "<recorder=\"test\">\n";
    // Shared by all stations, so planted() adds up over the 24000 groups; at 4 in a thousand that
    // is about 96.
    UndetectedBitErrors bitErrors(4, 2023);
    for (size_t round = 0; round < 2; ++round) {
        for (size_t i = 0; i < stations.size(); ++i) {
            // A fresh encoder for each visit starts its cycle again at the same time; 3000 groups
            // 88 ms apart cover 264 s.
            RdsEncoder encoder(stations[i].settings);
            // Seeds run 1 to 4 in the first round and 17 to 20 in the second, so no two visits
            // lose blocks by the same seed.
            BlockNoise noise(3, static_cast<uint32_t>(round * 16 + i + 1));
            log += "% tuned to station " + std::to_string(i) + "\n";
            for (int group = 0; group < 3000; ++group)
                log += formatHexGroup(bitErrors.apply(noise.apply(encoder.next(1797406200000 + group * 88)))) + "\n";
        }
    }
    // With too few errors planted, the checks below could pass without having tested anything.
    ASSERT_GE(bitErrors.planted(), 60);

    // Points into stations, which must not grow from here on.
    std::map<std::string, Station *> byPi;
    char pi[8];
    for (auto &station : stations) {
        std::snprintf(pi, sizeof pi, "0x%04X", station.settings.programmeId);
        byPi[pi] = &station;
    }
    std::map<std::string, std::set<std::string>> shownNames, shownTexts;
    std::istringstream lines(dump(log));
    for (std::string line; std::getline(lines, line);) {
        auto station = field(line, "pi");
        // Has to stop the test: for an unknown PI, byPi[*station] below would insert a null
        // pointer and follow it.
        ASSERT_TRUE(station && byPi.count(*station)) << line;
        if (auto name = field(line, "ps")) {
            EXPECT_TRUE(byPi[*station]->names.count(*name)) << "never sent: " << line;
            shownNames[*station].insert(*name);
        }
        if (auto text = field(line, "radiotext")) {
            EXPECT_TRUE(byPi[*station]->texts.count(*text)) << "never sent: " << line;
            shownTexts[*station].insert(*text);
        }
    }
    // The loop above catches values never sent, this one those never shown; a station that printed
    // nothing gets an empty set here and fails.
    for (const auto &[code, station] : byPi) {
        EXPECT_EQ(shownNames[code], station->names) << code;
        EXPECT_EQ(shownTexts[code], station->texts) << code;
    }
}

TEST(Rdsdump, EmptyOrGrouplessInputPrintsNothing)
{
    DumpCounts counts;
    EXPECT_EQ(dump("", &counts), "");
    EXPECT_EQ(dump("% only\n<header>\nnot a group\n", &counts), "");
    EXPECT_EQ(counts.groups, 0u);
}

// The last number in time is the offset in minutes. The hour is already local, so the offset is
// appended and not added: 19:15 with -330 stays 19:15 and ends in -05:30.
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

/*
 * Checks the band file parser on small texts, then the layout of the default band. Tables of cases
 * cover refused lines, the rds-rate key and channel numbers, with log files served from memory.
 * The default band is parsed the same way, and its stations are then judged by running a Tuner
 * over them and by measuring the gaps between the strong ones, both against the time the plug-in
 * waits for a search.
 */
#include "band.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "default_band.h"
#include "tuner.h"

namespace {

// Parses with a map standing in for the file system. A path missing from the map reads as a file
// that cannot be opened, so without the second argument no log is found. The lambda holds its own
// copy of the map.
BandParseResult parse(const std::string &text, std::map<std::string, std::string> files = {})
{
    return parseBand(text, [files](const std::string &path) -> std::optional<std::string> {
        auto file = files.find(path);
        if (file == files.end())
            return std::nullopt;
        return file->second;
    });
}

// The text also carries blank lines, a line of spaces only, and an indented key. A # after the
// frequency starts a comment, but the one inside the radio text belongs to the text.
TEST(Band, ReadsEveryKey)
{
    auto result = parse(R"(# comment
port 4
threshold 40

station 87.6   # the first
  	 level 80
loss 5
   
pi 0xc201
ps Grüße
text One # two
text Three
clock -03:30

station 101.10
level 55
group D2C1 0000 E0CD 4C4F
log rec.spy
)",
                        {{"rec.spy", "% recorded\nD2C1 0001 E0CD ----\n"}});
    ASSERT_TRUE(result.ok()) << result.errors.front().line << ": " << result.errors.front().message;
    const Band &band = result.band;
    EXPECT_EQ(band.port, 4);
    EXPECT_EQ(band.seekThreshold, 40);
    ASSERT_EQ(band.stations.size(), 2u);

    const StationSpec &encoded = band.stations[0];
    EXPECT_EQ(encoded.channel, 876);
    EXPECT_EQ(encoded.level, 80);
    EXPECT_EQ(encoded.lossPercent, 5);
    EXPECT_EQ(encoded.programmeId, 0xC201);
    // The name is held in RDS character codes: 0x99 for ü and 0x8D for ß. The literal is split
    // before the "e" because that is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_EQ(encoded.stationName, "Gr\x99\x8D"
                                   "e");
    EXPECT_EQ(encoded.radioTexts, (std::vector<std::string>{"One # two", "Three"}));
    // -03:30 is 210 minutes behind UTC, which is minus seven half hours.
    EXPECT_EQ(encoded.clockOffsetHalfHours, -7);

    const StationSpec &recorded = band.stations[1];
    EXPECT_EQ(recorded.channel, 1011);
    // One group comes from the group line and one from the log, whose % line adds none. The log's
    // group has ---- for block D, so that block is marked as not received.
    ASSERT_EQ(recorded.recordedGroups.size(), 2u);
    EXPECT_FALSE(recorded.recordedGroups[1].received[3]);
    // Compares addresses, so it holds only because band and recorded are references into the
    // result and not copies.
    EXPECT_EQ(band.stationAt(1011), &recorded);
    EXPECT_EQ(band.stationAt(1012), nullptr);
}

struct ErrorCase {
    // Becomes part of the test's name, so it must be unique in its table and made of letters,
    // digits or underscores.
    const char *label;
    const char *text;
    // Counted from 1; 0 stands for an error of the whole file, such as a missing port.
    int line;
};

class BandErrors : public ::testing::TestWithParam<ErrorCase> {};

// Only the first error is compared, so a case may cause later ones without failing.
TEST_P(BandErrors, NameTheLine)
{
    auto result = parse(GetParam().text);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.errors.front().line, GetParam().line) << result.errors.front().message;
}

// Faults found on a single line name that line, while those of a station as a whole, a name
// without a PI or both kinds of RDS source, name the line where the station starts. Several values
// lie just past a limit: 87.4 and 108.1, level 101, rate 101 and a text of 65 characters. 89.2 and
// 89.20 are the same channel, so the second one is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, BandErrors,
    ::testing::Values(ErrorCase{"NoPort", "station 90.0\nlevel 5\n", 0}, ErrorCase{"PortNotANumber", "port COM3\n", 1},
                      ErrorCase{"StationKeyBeforeStation", "port 3\nlevel 50\n", 2},
                      ErrorCase{"BelowBand", "port 3\nstation 87.4\n", 2},
                      ErrorCase{"AboveBand", "port 3\nstation 108.1\n", 2},
                      ErrorCase{"OffRaster", "port 3\nstation 89.25\n", 2},
                      ErrorCase{"SameFrequencyTwice", "port 3\nstation 89.2\nstation 89.20\n", 3},
                      ErrorCase{"LevelTooHigh", "port 3\nstation 89.2\nlevel 101\n", 3},
                      ErrorCase{"PiTooLong", "port 3\nstation 89.2\npi 0x12345\n", 3},
                      ErrorCase{"NameTooLong", "port 3\nstation 89.2\npi 1234\nps NINE CHAR\n", 4},
                      ErrorCase{"TextTooLong",
                                "port 3\nstation 89.2\npi 1234\ntext "
                                "12345678901234567890123456789012345678901234567890123456789012345\n",
                                4},
                      ErrorCase{"OffsetNotHalfHour", "port 3\nstation 89.2\npi 1234\nclock +01:15\n", 4},
                      ErrorCase{"OffsetTooLarge", "port 3\nstation 89.2\npi 1234\nclock +14:30\n", 4},
                      ErrorCase{"NameWithoutPi", "port 3\nstation 89.2\nps NAME\n", 2},
                      ErrorCase{"GroupWithShortBlocks", "port 3\nstation 89.2\ngroup 1 2 3 4\n", 3},
                      ErrorCase{"BothKinds", "port 3\nstation 89.2\npi 1234\ngroup 1234 0000 0000 0000\n", 2},
                      ErrorCase{"MissingLog", "port 3\nstation 89.2\nlog nowhere.spy\n", 3},
                      ErrorCase{"UnknownKey", "port 3\nstation 89.2\nvolume 3\n", 3},
                      ErrorCase{"RdsRateZero", "port 3\nrds-rate 0\n", 2},
                      ErrorCase{"RdsRateNegative", "port 3\nrds-rate -4\n", 2},
                      ErrorCase{"RdsRateAbsurd", "port 3\nrds-rate 101\n", 2},
                      ErrorCase{"RdsRateBeyondAnInteger", "port 3\nrds-rate 99999999999\n", 2},
                      ErrorCase{"RdsRateNotANumber", "port 3\nrds-rate fast\n", 2},
                      ErrorCase{"RdsRateFraction", "port 3\nrds-rate 2.5\n", 2},
                      ErrorCase{"RdsRateMissing", "port 3\nstation 89.2\nrds-rate\n", 3}),
    [](const ::testing::TestParamInfo<ErrorCase> &info) { return info.param.label; });

struct RdsRateCase {
    const char *label;
    const char *text;
    int rate;
};

class RdsRates : public ::testing::TestWithParam<RdsRateCase> {};

// The key belongs to the band and not to a station: it may stand before the port or between two
// stations, and without it the rate is 1.
TEST_P(RdsRates, AreReadForTheWholeBand)
{
    auto result = parse(GetParam().text);
    ASSERT_TRUE(result.ok()) << result.errors.front().line << ": " << result.errors.front().message;
    EXPECT_EQ(result.band.rdsRate, GetParam().rate);
}

INSTANTIATE_TEST_SUITE_P(Cases, RdsRates,
                         ::testing::Values(RdsRateCase{"AbsentTheAirsRate", "port 3\nstation 89.2\n", 1},
                                           RdsRateCase{"One", "rds-rate 1\nport 3\n", 1},
                                           RdsRateCase{"Twenty", "port 3\nrds-rate 20   # for a test\n", 20},
                                           RdsRateCase{"TheMost", "port 3\nrds-rate 100\n", 100},
                                           RdsRateCase{"AmongTheStations",
                                                       "port 3\nstation 89.2\nlevel 5\nrds-rate 8\nstation 90.0\n", 8}),
                         [](const ::testing::TestParamInfo<RdsRateCase> &info) { return info.param.label; });

// The band is filled in even when parsing fails, so the rate can be checked after the error: the
// refused 0 must not have been stored.
TEST(Band, ARefusedRdsRateSaysWhatItWants)
{
    auto result = parse("port 3\nrds-rate 0\n");
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors.front().message, "rds-rate wants how many times the air's rate, a whole number 1..100");
    EXPECT_EQ(result.band.rdsRate, 1) << "a refused rate leaves the air's";
}

struct ChannelCase {
    const char *text;
    // Empty when the text must be refused.
    std::optional<int> channel;
};

class Channels : public ::testing::TestWithParam<ChannelCase> {};

// A channel is the frequency in tenths of a megahertz, so "89.2" gives 892.
TEST_P(Channels, AreOnTheRasterInsideTheBand) { EXPECT_EQ(parseChannel(GetParam().text), GetParam().channel); }

// A second decimal is accepted only if it adds nothing: "89.20" is 892, but "89.25" lies between
// two channels. Both ends of the band are included, and a point needs digits on both sides.
INSTANTIATE_TEST_SUITE_P(Texts, Channels,
                         ::testing::Values(ChannelCase{"87.5", 875}, ChannelCase{"108.0", 1080},
                                           ChannelCase{"108", 1080}, ChannelCase{"89.20", 892},
                                           ChannelCase{"89.25", std::nullopt}, ChannelCase{"87.4", std::nullopt},
                                           ChannelCase{"89.", std::nullopt}, ChannelCase{".5", std::nullopt},
                                           ChannelCase{"-89.2", std::nullopt}, ChannelCase{"89.2.1", std::nullopt},
                                           ChannelCase{"", std::nullopt}));

// Parsed without a file reader, so the default text has to stand on its own. The counts are lower
// limits, which leaves room to add stations.
TEST(DefaultBand, IsValidAndCoversTheBand)
{
    auto result = parseBand(defaultBandText(), nullptr);
    ASSERT_TRUE(result.ok()) << result.errors.front().line << ": " << result.errors.front().message;
    const Band &band = result.band;
    EXPECT_EQ(band.port, 3);
    EXPECT_EQ(band.rdsRate, 1) << "the band the simulator ships with plays at the air's rate";
    EXPECT_GE(band.stations.size(), 5u);
    // The lowest starts at the top of the band and the highest at the bottom, so the first station
    // replaces both.
    int named = 0, withTexts = 0, withClock = 0, lowest = kBandLastChannel, highest = kBandFirstChannel;
    for (const auto &station : band.stations) {
        named += station.stationName.empty() ? 0 : 1;
        withTexts += station.radioTexts.size() >= 2 ? 1 : 0;
        withClock += station.clockOffsetHalfHours ? 1 : 0;
        lowest = std::min(lowest, station.channel);
        highest = std::max(highest, station.channel);
    }
    EXPECT_GE(named, 4);
    EXPECT_GE(withTexts, 3);
    EXPECT_GE(withClock, 2);
    // Some station must lie below 90.0 MHz and another above 105.0 MHz.
    EXPECT_LT(lowest, 900);
    EXPECT_GT(highest, 1050);
}

// The plug-in reads the tuner 400 ms after starting a search. The band is
// laid out for a quarter less, 12 channels, to leave room for slow timers.
constexpr int kPluginScanWaitMs = 400;
// Integer division rounds down, so a channel whose dwell would end after the wait is not counted.
constexpr int kChannelsWithinTheWait = kPluginScanWaitMs / Tuner::kDwellMilliseconds;
// Multiplied before it is divided, since 3 / 4 alone would be 0 in integers: 16 * 3 / 4 gives 12.
constexpr int kChannelsWithMargin = kChannelsWithinTheWait * 3 / 4;
constexpr int kConsoleStartChannel = 892;

TEST(DefaultBand, StartsOnAStationWithNameTextsAndClock)
{
    const Band band = parseBand(defaultBandText(), nullptr).band;
    ASSERT_FALSE(band.stations.empty());
    const StationSpec &first = band.stations.front();
    EXPECT_EQ(first.channel, kConsoleStartChannel) << "a session opens where the console tunes at its start";
    EXPECT_GE(first.level, band.seekThreshold);
    EXPECT_FALSE(first.stationName.empty());
    EXPECT_GE(first.radioTexts.size(), 2u);
    EXPECT_TRUE(first.clockOffsetHalfHours.has_value());
}

// Runs the real Tuner from the console's start channel in both directions. The time is passed in
// as a number, so the test does not wait.
TEST(DefaultBand, ScansFromTheStartLandOnStationsWithinTheWait)
{
    const Band band = parseBand(defaultBandText(), nullptr).band;
    // A channel without a station has level 0. The lambda refers to band, which must outlive the
    // tuner.
    auto levelAt = [&band](int channel) {
        const StationSpec *station = band.stationAt(channel);
        return station ? station->level : 0;
    };
    for (bool upward : {true, false}) {
        SCOPED_TRACE(upward ? "Scan +" : "Scan -");
        Tuner tuner(levelAt, band.seekThreshold, kConsoleStartChannel);
        tuner.startSeek(upward, 0);
        // A single update covers the whole time allowed, so the tuner has to work through all the
        // dwells that fell due since the start.
        tuner.update(kChannelsWithMargin * Tuner::kDwellMilliseconds);
        ASSERT_FALSE(tuner.seeking()) << "still searching at " << tuner.channel();
        const StationSpec *landed = band.stationAt(tuner.channel());
        ASSERT_NE(landed, nullptr);
        EXPECT_FALSE(landed->stationName.empty()) << "lands on a station with RDS, at " << tuner.channel();
        if (upward) {
            // Proves that the upward scan went past a station too weak to stop at, and so that the
            // threshold is at work. The comparison expects the scan to land above its start; one
            // that wrapped round the band edge would find no station in between and fail.
            const bool passedAFaintOne = std::any_of(band.stations.begin(), band.stations.end(), [&](auto &station) {
                return station.channel > kConsoleStartChannel && station.channel < tuner.channel() &&
                       station.level > 0 && station.level < band.seekThreshold;
            });
            EXPECT_TRUE(passedAFaintOne) << "a faint station between the start and " << tuner.channel();
        }
    }
}

// Measures the steps from each strong station up to the next. Going down crosses the same gaps, so
// one direction is enough.
TEST(DefaultBand, HasOneGapTooWideForTheWaitAndNoOther)
{
    const Band band = parseBand(defaultBandText(), nullptr).band;
    std::vector<int> strong;
    for (const auto &station : band.stations)
        if (station.level >= band.seekThreshold)
            strong.push_back(station.channel);
    // Neighbours in the list must be neighbours on the air, whatever the order of the stations in
    // the band.
    std::sort(strong.begin(), strong.end());
    ASSERT_GE(strong.size(), 2u);
    // Both end channels count, hence the 1: channels 875 to 1080 would make 206. A search from
    // 1060 round the edge to 880 then takes 880 + 206 - 1060 = 26 steps.
    const int channelCount = kBandLastChannel - kBandFirstChannel + 1;
    int wide = 0;
    for (size_t i = 0; i < strong.size(); ++i) {
        // Steps of a search up to the next strong station, round the band edge after the last.
        const int steps = i + 1 < strong.size() ? strong[i + 1] - strong[i] : strong[0] + channelCount - strong[i];
        SCOPED_TRACE("up from channel " + std::to_string(strong[i]) + ": " + std::to_string(steps) + " steps");
        // A gap must either fit within the margin or be at least twice the wait. Any length in
        // between fails, because the outcome of a scan there would hang on the timers.
        if (steps > kChannelsWithinTheWait) {
            ++wide;
            EXPECT_GE(steps, 2 * kChannelsWithinTheWait) << "wide enough to show the search under way";
        } else {
            EXPECT_LE(steps, kChannelsWithMargin);
        }
    }
    EXPECT_EQ(wide, 1);
}

}  // namespace

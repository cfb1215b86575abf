#include "receiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "charset.h"
#include "default_band.h"
#include "group_builders.h"
#include "hexlog.h"
#include "rds_encoder.h"

namespace {

// 2026-12-16 07:30:00 UTC
constexpr int64_t kStart = 1797406200000;

Band testBand()
{
    auto result = parseBand(R"(port 3
station 88.9
level 65
pi 0xC202
ps CITY FM
text City FM traffic
text Second text
clock +01:00

station 94.6
level 50
loss 40
pi 0xC203
ps NOISY

station 98.4
level 20
pi 0xC204
ps FAINT

station 104.5
level 75
)",
                            nullptr);
    EXPECT_TRUE(result.ok());
    return result.band;
}

std::string utf8(const std::optional<std::u16string> &text) { return text ? utf16ToUtf8(*text) : "<none>"; }

class ReceiverTest : public ::testing::Test {
protected:
    ManualTime time{kStart};
    Receiver receiver{testBand(), time};
};

TEST_F(ReceiverTest, StartsOnTheFirstStationWithNothingDecoded)
{
    EXPECT_EQ(receiver.channel(), 889);
    EXPECT_FALSE(receiver.stationName());
    EXPECT_EQ(receiver.volume(), 0);
}

TEST_F(ReceiverTest, DecodesTheTunedStationAsTimeGoesBy)
{
    time.advance(10000);
    EXPECT_EQ(receiver.programmeId(), 0xC202);
    EXPECT_EQ(utf8(receiver.stationName()), "CITY FM ");
    EXPECT_EQ(utf8(receiver.radioText()), "City FM traffic");
    ClockTime expected{2026, 12, 16, 8, 30, 60};
    EXPECT_EQ(receiver.clockTime(), expected);
    time.set(kStart + RdsEncoder::kMillisecondsPerText + 5000);  // the second text has had time
    EXPECT_EQ(utf8(receiver.radioText()), "Second text");
}

TEST_F(ReceiverTest, TuningElsewhereClearsWhatWasDecoded)
{
    time.advance(10000);
    ASSERT_TRUE(receiver.stationName());
    ASSERT_TRUE(receiver.tune(946));
    EXPECT_FALSE(receiver.programmeId());
    EXPECT_FALSE(receiver.stationName());
    EXPECT_FALSE(receiver.radioText());
    EXPECT_FALSE(receiver.clockTime());
}

TEST_F(ReceiverTest, TuningOutsideTheBandChangesNothing)
{
    time.advance(10000);
    EXPECT_FALSE(receiver.tune(0));
    EXPECT_FALSE(receiver.tune(1081));
    EXPECT_EQ(receiver.channel(), 889);
    EXPECT_TRUE(receiver.stationName());
}

TEST_F(ReceiverTest, SeekLandsOnTheNextStrongStationAndThenDecodesIt)
{
    receiver.seek(true);
    time.advance(400);
    EXPECT_EQ(receiver.channel(), 889 + 16) << "mid-search";
    EXPECT_TRUE(receiver.seeking());
    EXPECT_EQ(receiver.signalQuality(), 0);
    time.advance((946 - 889) * Tuner::kDwellMilliseconds - 400);
    EXPECT_EQ(receiver.channel(), 946);
    EXPECT_FALSE(receiver.seeking());
    EXPECT_FALSE(receiver.stationName());
    time.advance(30000);
    EXPECT_EQ(receiver.programmeId(), 0xC203);
}

TEST_F(ReceiverTest, SeekSkipsTheFaintStationAndWraps)
{
    ASSERT_TRUE(receiver.tune(1045));
    receiver.seek(true);
    time.advance(60000);
    EXPECT_EQ(receiver.channel(), 889);
    receiver.seek(false);
    time.advance(60000);
    EXPECT_EQ(receiver.channel(), 1045) << "down from 88.9 wraps past the bottom";
}

TEST_F(ReceiverTest, SignalFollowsLevelAndBlockErrors)
{
    time.advance(5000);
    EXPECT_EQ(receiver.signalQuality(), 65) << "clean station: its level";
    receiver.tune(946);
    EXPECT_EQ(receiver.signalQuality(), 50) << "no groups yet: the level";
    time.advance(20000);
    int noisy = receiver.signalQuality();
    EXPECT_GT(noisy, 15);
    EXPECT_LT(noisy, 42) << "40% of blocks lost pulls the figure down";
    receiver.tune(1045);
    time.advance(5000);
    EXPECT_EQ(receiver.signalQuality(), 75) << "no RDS: the level";
    receiver.tune(1000);
    EXPECT_EQ(receiver.signalQuality(), 0) << "no station";
}

TEST_F(ReceiverTest, VolumeIsTheOutputLevel)
{
    EXPECT_TRUE(receiver.setVolume(12));
    EXPECT_EQ(receiver.volume(), 12);
    EXPECT_TRUE(receiver.setVolume(0));
    EXPECT_EQ(receiver.volume(), 0);
    EXPECT_FALSE(receiver.setVolume(-1));
    EXPECT_EQ(receiver.volume(), 0);
}

TEST_F(ReceiverTest, AClockSetBackDeliversNothingUntilItCatchesUp)
{
    time.advance(-60000);
    EXPECT_FALSE(receiver.stationName());
    time.set(kStart + 10000);
    EXPECT_TRUE(receiver.stationName());
}

// A recording whose name completes with its ninth group: the first only
// offers the PI, the second locks and starts the cycle, whose second pass
// confirms it.
Band nameAtTheNinthGroup(int rdsRate)
{
    Band band;
    band.port = 3;
    band.rdsRate = rdsRate;
    StationSpec station;
    station.channel = 900;
    station.level = 60;
    station.recordedGroups = {nameGroup(0x1234, 3, "ABCDEFGH")};
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto &group : nameCycle(0x1234, "ABCDEFGH"))
            station.recordedGroups.push_back(group);
    }
    band.stations.push_back(station);
    return band;
}

TEST(ReceiverRate, GroupsArriveEvery87_6Milliseconds)
{
    ManualTime time(0);
    Receiver receiver(nameAtTheNinthGroup(1), time);
    EXPECT_EQ(Receiver::groupsSentWithin(788), 8);
    EXPECT_EQ(Receiver::groupsSentWithin(789), 9);
    time.set(788);
    EXPECT_FALSE(receiver.stationName());
    time.set(789);
    EXPECT_EQ(utf8(receiver.stationName()), "ABCDEFGH");
}

struct RateCase {
    int rate;
    int64_t lastWithoutName, firstWithName;  // milliseconds after tuning
};

class ReceiverAtAnRdsRate : public ::testing::TestWithParam<RateCase> {};

// Nine groups take 788.2 ms on air, a rate-th of that at a higher rate.
TEST_P(ReceiverAtAnRdsRate, GroupsArriveThatManyTimesAsOften)
{
    const RateCase &test = GetParam();
    ASSERT_EQ(test.firstWithName, test.lastWithoutName + 1);
    EXPECT_LT(Receiver::groupsSentWithin(test.lastWithoutName, test.rate), 9);
    EXPECT_GE(Receiver::groupsSentWithin(test.firstWithName, test.rate), 9);
    ManualTime time(0);
    Receiver receiver(nameAtTheNinthGroup(test.rate), time);
    time.set(test.lastWithoutName);
    EXPECT_FALSE(receiver.stationName());
    time.set(test.firstWithName);
    EXPECT_EQ(utf8(receiver.stationName()), "ABCDEFGH");
}

INSTANTIATE_TEST_SUITE_P(Rates, ReceiverAtAnRdsRate,
                         ::testing::Values(RateCase{1, 788, 789}, RateCase{2, 394, 395}, RateCase{10, 78, 79},
                                           RateCase{20, 39, 40}, RateCase{kMostRdsRate, 7, 8}),
                         [](const ::testing::TestParamInfo<RateCase> &info) {
                             return "Times" + std::to_string(info.param.rate);
                         });

Band testBandAt(int rdsRate)
{
    Band band = testBand();
    band.rdsRate = rdsRate;
    return band;
}

// Only the stream is faster: the clock groups still tell the real time, and
// a text stays on air for its real 12 s.
TEST(ReceiverRate, AtTwentyTimesTheClockAndTheTextsKeepRealTime)
{
    ManualTime time(kStart - 30000);  // 08:29:30 local
    Receiver receiver(testBandAt(20), time);
    time.advance(20000);
    EXPECT_EQ(utf8(receiver.stationName()), "CITY FM ");
    ClockTime beforeTheMinute{2026, 12, 16, 8, 29, 60};
    EXPECT_EQ(receiver.clockTime(), beforeTheMinute);
    time.set(kStart + 1000);
    ClockTime atTheMinute{2026, 12, 16, 8, 30, 60};
    EXPECT_EQ(receiver.clockTime(), atTheMinute) << "the minute that has begun, not twenty";
    time.set(kStart + 59000);
    EXPECT_EQ(receiver.clockTime(), atTheMinute);
}

TEST(ReceiverRate, AtTwentyTimesATextChangesAfterItsRealTwelveSeconds)
{
    ManualTime time(kStart);
    Receiver receiver(testBandAt(20), time);
    time.advance(RdsEncoder::kMillisecondsPerText - 1000);
    EXPECT_EQ(utf8(receiver.radioText()), "City FM traffic");
    time.advance(2000);
    EXPECT_EQ(utf8(receiver.radioText()), "Second text");
}

// The tuner searches at its own pace whatever the RDS rate: from every
// station of the default band that a search stops at, up and down, the
// channel reached at the plug-in's 400 ms and the one a search ends on are
// the same at twenty and a hundred times the air's rate as on air.
TEST(ReceiverRate, EverySearchLandsWhereItDoesOnAirAtAnyRate)
{
    auto parsed = parseBand(defaultBandText(), nullptr);
    ASSERT_TRUE(parsed.ok());
    struct Landing {
        int atTheWait;
        bool stillSeeking;
        int endedOn;
    };
    auto landings = [&parsed](int rate) {
        Band band = parsed.band;
        band.rdsRate = rate;
        ManualTime time(kStart);
        Receiver receiver(band, time);
        std::vector<Landing> found;
        for (const auto &station : band.stations) {
            if (station.level < band.seekThreshold)
                continue;
            for (bool upward : {true, false}) {
                EXPECT_TRUE(receiver.tune(station.channel));
                time.advance(1000);  // some RDS first
                receiver.seek(upward);
                time.advance(400);
                Landing landing{receiver.channel(), receiver.seeking(), 0};
                time.advance((kBandLastChannel - kBandFirstChannel + 1) * Tuner::kDwellMilliseconds);  // a full turn
                landing.endedOn = receiver.channel();
                EXPECT_FALSE(receiver.seeking());
                found.push_back(landing);
            }
        }
        return found;
    };
    const std::vector<Landing> onAir = landings(1);
    ASSERT_GT(onAir.size(), 30u);
    EXPECT_EQ(onAir[0].atTheWait, 901) << "Scan + from 89.2 lands on 90.1 within the wait";
    for (int rate : {20, kMostRdsRate}) {
        SCOPED_TRACE("at " + std::to_string(rate) + " times the air's rate");
        const std::vector<Landing> faster = landings(rate);
        ASSERT_EQ(faster.size(), onAir.size());
        for (size_t i = 0; i < onAir.size(); ++i) {
            EXPECT_EQ(faster[i].atTheWait, onAir[i].atTheWait) << "search " << i;
            EXPECT_EQ(faster[i].stillSeeking, onAir[i].stillSeeking) << "search " << i;
            EXPECT_EQ(faster[i].endedOn, onAir[i].endedOn) << "search " << i;
        }
    }
}

TEST(ReceiverRate, ALongSilenceIsCaughtUpInBoundedWork)
{
    Band band;
    band.port = 3;
    StationSpec station;
    station.channel = 900;
    station.level = 60;
    station.programmeId = 0x1234;
    station.stationName = "LONG";
    band.stations.push_back(station);
    ManualTime time(0);
    Receiver receiver(band, time);
    time.set(int64_t{30} * 24 * 3600 * 1000);  // a month without a call
    EXPECT_EQ(utf8(receiver.stationName()), "LONG    ");
}

struct Arrival {
    int64_t nameAfter = -1, textAfter = -1;  // milliseconds after tuning; -1: not within a minute
};

// Tunes to the channel and steps the clock until the name and a text came,
// for a minute at most.
Arrival arrivalAfterTuning(Receiver &receiver, ManualTime &time, int channel, int64_t stepMilliseconds)
{
    Arrival arrival;
    EXPECT_TRUE(receiver.tune(channel));
    const int64_t tuned = time.nowMilliseconds();
    while ((arrival.nameAfter < 0 || arrival.textAfter < 0) && time.nowMilliseconds() - tuned < 60000) {
        time.advance(stepMilliseconds);
        if (arrival.nameAfter < 0 && receiver.stationName())
            arrival.nameAfter = time.nowMilliseconds() - tuned;
        if (arrival.textAfter < 0 && receiver.radioText())
            arrival.textAfter = time.nowMilliseconds() - tuned;
    }
    return arrival;
}

// How soon after tuning a listener sees the name and the text, on every
// station of the default band with RDS, each tuned 40 times after listening
// a different while, so that tuning meets its encoder at many points of its
// cycle. The console's tour and the Wine tests wait 8 s for a name and 10 to
// 15 s for a text. Where nothing is lost, the name comes within the lock,
// the wait for segment 0 and two passes (each segment heard twice), and the
// text within the 12 s a text stays on air. Prints the figures the
// simulator's README gives.
TEST(ReceiverOnTheDefaultBand, NamesAndTextsComeSoonAfterTuning)
{
    auto parsed = parseBand(defaultBandText(), [](const std::string &) { return std::optional<std::string>(); });
    ASSERT_TRUE(parsed.ok());
    ManualTime time(kStart);
    Receiver receiver(parsed.band, time);
    std::vector<int64_t> names, texts;
    for (const auto &station : parsed.band.stations) {
        if (!station.encodesRds() && station.recordedGroups.empty())
            continue;
        SCOPED_TRACE("station at channel " + std::to_string(station.channel));
        for (int round = 0; round < 40; ++round) {
            const auto [nameAfter, textAfter] = arrivalAfterTuning(receiver, time, station.channel, 20);
            if (station.lossPercent == 0) {
                EXPECT_GE(nameAfter, 0);
                EXPECT_LE(nameAfter, 2500);
                EXPECT_GE(textAfter, 0);
                EXPECT_LE(textAfter, 12000);
                names.push_back(nameAfter);
                texts.push_back(textAfter);
            }
            time.advance(round * 331 % 12000);
        }
    }
    ASSERT_FALSE(names.empty());
    auto figures = [](std::vector<int64_t> values) {
        std::sort(values.begin(), values.end());
        char text[80];
        std::snprintf(text, sizeof text, "median %.1f s, 9 in 10 within %.1f s, at most %.1f s",
                      values[values.size() / 2] / 1000.0, values[values.size() * 9 / 10] / 1000.0,
                      values.back() / 1000.0);
        return std::string(text);
    };
    std::printf("stations without loss, %zu tunings: name %s; text %s\n", names.size(), figures(names).c_str(),
                figures(texts).c_str());
}

// What the tests that only wait for names and texts rely on: at twenty times
// the air's rate, the bounds above come twenty times sooner.
TEST(ReceiverOnTheDefaultBand, AtTwentyTimesTheRateNamesAndTextsComeTwentyTimesSooner)
{
    constexpr int kRate = 20;
    auto parsed = parseBand(defaultBandText(), nullptr);
    ASSERT_TRUE(parsed.ok());
    parsed.band.rdsRate = kRate;
    ManualTime time(kStart);
    Receiver receiver(parsed.band, time);
    int tunings = 0;
    for (const auto &station : parsed.band.stations) {
        if (!station.encodesRds() || station.lossPercent != 0)
            continue;
        SCOPED_TRACE("station at channel " + std::to_string(station.channel));
        for (int round = 0; round < 10; ++round) {
            const auto [nameAfter, textAfter] = arrivalAfterTuning(receiver, time, station.channel, 1);
            EXPECT_GE(nameAfter, 0);
            EXPECT_LE(nameAfter, 2500 / kRate);
            EXPECT_GE(textAfter, 0);
            EXPECT_LE(textAfter, 12000 / kRate);
            ++tunings;
            time.advance(round * 331 % 12000);
        }
    }
    EXPECT_GT(tunings, 100);
}

}  // namespace

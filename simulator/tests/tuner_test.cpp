/*
 * Drives a Tuner with made-up signal levels and a made-up clock, so searches that would take
 * seconds run at once and end on exact channels. A test builds the tuner from a level function, a
 * threshold and a starting channel, begins a search at a given time, then calls update() with a
 * later time and reads back the channel, whether it is still seeking and when it settled. Time
 * moves only through the values passed in. Channels are tenths of a megahertz, so 889 is 88.9.
 */
#include "tuner.h"

#include <gtest/gtest.h>

#include <map>

#include "band.h"

namespace {

// Stations at 88.9 (strong), 91.3 (faint), 94.6 and 107.9.
const std::map<int, int> kLevels = {{889, 65}, {913, 20}, {946, 50}, {1079, 45}};
// Lies between the faint 20 at 91.3 and the weakest real station's 45, so a search passes 91.3 and
// stops at the others.
constexpr int kThreshold = 30;

int levelAt(int channel)
{
    // Channels missing from the table read as level 0, which is below the threshold.
    auto found = kLevels.find(channel);
    return found == kLevels.end() ? 0 : found->second;
}

struct SeekCase {
    const char *label;
    int from;
    bool upward;
    // Milliseconds after startSeek(), not a clock reading; the test adds its own start time of
    // 1000.
    int64_t elapsed;
    int channel;
    bool stillSeeking;
};

class Seek : public ::testing::TestWithParam<SeekCase> {};

TEST_P(Seek, StepsChannelByChannelAndStopsAtAStrongEnoughStation)
{
    const SeekCase &c = GetParam();
    Tuner tuner(levelAt, kThreshold, c.from);
    // Starting at 1000 rather than 0 shows that steps are counted from the start of the search.
    tuner.startSeek(c.upward, 1000);
    tuner.update(1000 + c.elapsed);
    EXPECT_EQ(tuner.channel(), c.channel);
    EXPECT_EQ(tuner.seeking(), c.stillSeeking);
}

constexpr int64_t kDwell = Tuner::kDwellMilliseconds;

// One channel takes one dwell, so a case's time is its number of steps times kDwell. The wrap
// counts as a single step: up from 1079 it is 1 to 1080, 1 to 875 and 14 to 889, 16 dwells in all.
INSTANTIATE_TEST_SUITE_P(
    Cases, Seek,
    ::testing::Values(SeekCase{"NotYetLeft", 889, true, kDwell - 1, 889, true},
                      SeekCase{"OneStepAfterOneDwell", 889, true, kDwell, 890, true},
                      SeekCase{"MidSearchReportsTheChannelReached", 889, true, 400, 889 + 16, true},
                      SeekCase{"SkipsTheFaintStation", 889, true, (946 - 889) * kDwell, 946, false},
                      SeekCase{"StopsAndStaysThere", 889, true, 60000, 946, false},
                      SeekCase{"JustShortOfTheStation", 889, true, (946 - 889) * kDwell - 1, 945, true},
                      SeekCase{"Downward", 946, false, (946 - 889) * kDwell, 889, false},
                      SeekCase{"WrapsAtTheTop", 1079, true, (1080 - 1079 + 889 - 875 + 1) * kDwell, 889, false},
                      SeekCase{"WrapsAtTheTopMidSearch", 1079, true, 2 * kDwell, 875, true},
                      SeekCase{"WrapsAtTheBottom", 889, false, (889 - 875 + 1 + 1080 - 1079) * kDwell, 1079, false},
                      SeekCase{"WrapsAtTheBottomMidSearch", 876, false, 2 * kDwell, 1080, true}),
    [](const ::testing::TestParamInfo<SeekCase> &info) { return info.param.label; });

TEST(Tuner, SearchWithNoStationComesBackToWhereItStarted)
{
    Tuner tuner([](int) { return 0; }, kThreshold, 1000);
    tuner.startSeek(true, 0);
    int channels = kBandLastChannel - kBandFirstChannel + 1;
    // One step short of a full round: the search must still be running on 999, just below its
    // start at 1000.
    tuner.update((channels - 1) * kDwell);
    EXPECT_TRUE(tuner.seeking());
    EXPECT_EQ(tuner.channel(), 999);
    tuner.update(channels * kDwell);
    EXPECT_FALSE(tuner.seeking());
    EXPECT_EQ(tuner.channel(), 1000);
    EXPECT_EQ(tuner.settledAtMilliseconds(), channels * kDwell);
}

TEST(Tuner, SettlesWhenTheStationWasReachedNotWhenAsked)
{
    Tuner tuner(levelAt, kThreshold, 889);
    tuner.startSeek(true, 1000);
    // Far later than the arrival, as when nobody polled for a while; the settling time must still
    // be the 57th dwell after 1000.
    tuner.update(50000);
    EXPECT_EQ(tuner.settledAtMilliseconds(), 1000 + (946 - 889) * kDwell);
}

TEST(Tuner, NewSearchStartsFromTheChannelReached)
{
    Tuner tuner(levelAt, kThreshold, 889);
    tuner.startSeek(true, 0);
    // No update() comes between the two searches, so startSeek() itself has to bring the first one
    // up to date before turning.
    tuner.startSeek(false, 10 * kDwell);  // at 89.9, turn round
    tuner.update(10 * kDwell + 10 * kDwell);
    EXPECT_EQ(tuner.channel(), 889);
    EXPECT_FALSE(tuner.seeking());
}

TEST(Tuner, TuneStopsASearchAndRejectsChannelsOutsideTheBand)
{
    Tuner tuner(levelAt, kThreshold, 889);
    tuner.startSeek(true, 0);
    EXPECT_TRUE(tuner.tune(1000, 100));
    EXPECT_FALSE(tuner.seeking());
    EXPECT_EQ(tuner.settledAtMilliseconds(), 100);
    // Refused channels must leave the tuner on 1000; 874 and 1081 are the nearest neighbours of
    // the band's ends, accepted below.
    for (int outside : {0, 874, 1081, -892}) {
        SCOPED_TRACE("channel " + std::to_string(outside));
        EXPECT_FALSE(tuner.tune(outside, 200));
        EXPECT_EQ(tuner.channel(), 1000);
    }
    EXPECT_TRUE(tuner.tune(875, 300));
    EXPECT_TRUE(tuner.tune(1080, 300));
}

TEST(Tuner, AClockSetBackHoldsTheSearchWhereItHadGotThenItGoesOnFromThere)
{
    // The receiver runs on the wall clock, which may be set back mid-search:
    // a little, to before the search began, or to long before.
    constexpr int64_t kStart = 3600000;
    Tuner tuner(levelAt, kThreshold, 889);
    tuner.startSeek(true, kStart);
    tuner.update(kStart + 10 * kDwell);
    ASSERT_EQ(tuner.channel(), 899);
    for (int64_t setBack : {kStart + 4 * kDwell, kStart - kDwell, int64_t{0}}) {
        SCOPED_TRACE("clock set back to " + std::to_string(setBack));
        tuner.update(setBack);
        EXPECT_EQ(tuner.channel(), 899);
        EXPECT_TRUE(tuner.seeking());
    }
    // From 0 on, one channel per dwell again, up to the station at 94.6.
    tuner.update(5 * kDwell);
    EXPECT_EQ(tuner.channel(), 904);
    tuner.update((946 - 899) * kDwell);
    EXPECT_EQ(tuner.channel(), 946);
    EXPECT_FALSE(tuner.seeking());
    EXPECT_EQ(tuner.settledAtMilliseconds(), (946 - 899) * kDwell);
}

TEST(Tuner, AStationAtTheThresholdStopsTheSearch)
{
    // All other channels sit one below the threshold, so the stop at 900 shows that a level equal
    // to it is enough.
    Tuner tuner([](int channel) { return channel == 900 ? kThreshold : kThreshold - 1; }, kThreshold, 880);
    tuner.startSeek(true, 0);
    tuner.update(100000);
    EXPECT_EQ(tuner.channel(), 900);
}

}  // namespace

// The decoder over stations that rotate three to five texts, made by our
// encoder and heard through lost blocks and bit errors: every name and
// text a station sent shows, and nothing it did not send.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "charset.h"
#include "rds_decoder.h"
#include "rotating_stations.h"

namespace {

// The text as a display shows it: up to its carriage return, without the
// spaces after.
std::string asShown(std::string text)
{
    text = text.substr(0, text.find('\r'));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

class RotatingStationUnderNoise : public ::testing::TestWithParam<RotatingStation> {};

TEST_P(RotatingStationUnderNoise, ShowsEveryTextItSentAndNothingElse)
{
    const EncoderSettings &station = GetParam().settings;
    ASSERT_GE(station.radioTexts.size(), 3u);
    ASSERT_LE(station.radioTexts.size(), 5u);
    // About 30 minutes of the station: some 40 turns of its rotation.
    const int groups = 20000;
    HeardGroups heard = heardThroughNoise(station, groups, 0xC0FFEEu + station.programmeId);
    ASSERT_EQ(heard.groups.size(), static_cast<size_t>(groups));
    // 4 in a thousand groups, and 3 % of their blocks.
    ASSERT_GT(heard.bitErrors, 50);
    ASSERT_LT(heard.bitErrors, 110);
    int lostBlocks = 0;
    for (const auto &group : heard.groups) {
        for (bool received : group.received)
            lostBlocks += received ? 0 : 1;
    }
    ASSERT_GT(lostBlocks, 2000);
    ASSERT_LT(lostBlocks, 2800);

    RdsDecoder decoder;
    std::set<std::string> shownNames, shownTexts;
    for (const auto &group : heard.groups) {
        unsigned published = decoder.feed(group);
        if (published & RdsDecoder::StationName)
            shownNames.insert(utf16ToUtf8(*decoder.stationName()));
        if (published & RdsDecoder::RadioText)
            shownTexts.insert(asShown(utf16ToUtf8(*decoder.radioText())));
    }
    EXPECT_EQ(decoder.programmeId(), station.programmeId);
    EXPECT_EQ(shownNames, std::set<std::string>{station.stationName});
    std::set<std::string> sentTexts;
    for (const auto &text : station.radioTexts)
        sentTexts.insert(asShown(text));
    EXPECT_EQ(shownTexts, sentTexts);
}

INSTANTIATE_TEST_SUITE_P(Stations, RotatingStationUnderNoise, ::testing::ValuesIn(rotatingStations()),
                         [](const ::testing::TestParamInfo<RotatingStation> &info) { return info.param.label; });

}  // namespace

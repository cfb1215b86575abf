// The decoder over stations of our own encoder that are hard to get right,
// heard through lost blocks and bit errors that error correction let
// through: texts that share their opening words under one A/B flag (2A,
// 2B, the full 64 characters), a name alternating with one a bit error
// away from it, and texts without an end marker, one or two passes a turn
// under one flag or alternating ones. What it shows is checked against
// what the station sent, pass by pass: nothing that no single pass
// carried, and everything that came clean in two passes of it running (in
// a row, or in two turns), as the decoder cannot miss it then.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "bit_errors.h"
#include "block_noise.h"
#include "charset.h"
#include "rds_decoder.h"
#include "rds_encoder.h"

namespace {

// One group is 104 bits at 1187.5 bit/s.
constexpr int64_t kMillisecondsPerGroup = 208000 / 2375;
constexpr int kGroups = 20000;  // about 30 minutes on air
constexpr uint16_t kPi = 0xC201;

struct StationKind {
    const char *label;
    EncoderSettings settings;
};

StationKind kind(const char *label, std::vector<std::string> texts, double passesPerText, bool abFlagChangesWithText,
                 bool textEndMarker = true, bool textVersionB = false)
{
    EncoderSettings settings;
    settings.programmeId = kPi;
    settings.stationName = "RADIOONE";
    settings.radioTexts = std::move(texts);
    settings.clockOffsetHalfHours = 2;
    settings.passesPerText = passesPerText;
    settings.abFlagChangesWithText = abFlagChangesWithText;
    settings.textEndMarker = textEndMarker;
    settings.textVersionB = textVersionB;
    return {label, settings};
}

std::vector<StationKind> stationKinds()
{
    std::vector<StationKind> kinds = {
        kind("SharedOpeningWordsOneFlag", {"Radio One - News at 10 - 89,0 FM", "Radio One - Jazz at 11 - 89,0 FM"}, 1,
             false),
        kind("SharedOpeningWordsOneFlagVersionB", {"Radio One - News at 10 - 89,0", "Radio One - Jazz at 11 - 89,0"}, 1,
             false, true, true),
        kind("SharedOpeningWordsOneFlagFullLength",
             {"Radio One - News at 10 - 89,0 FM - the hits of today, all day on",
              "Radio One - Jazz at 11 - 89,0 FM - the hits of today, all day on"},
             1, false),
        kind("SharedOpeningWordsOneFlagTwoPasses",
             {"Radio One - News at 10 - 89,0 FM", "Radio One - Jazz at 11 - 89,0 FM", "Radio One - Rock at 12"}, 2,
             false),
        kind("NoEndTwoPassesAlternatingFlags", {"Morning show", "Traffic news on the hour", "Power Hit Radio"}, 2, true,
             false),
        kind("NoEndOnePassAlternatingFlags", {"Morning show", "Traffic news on the hour", "Power Hit Radio"}, 1, true,
             false),
        kind("NoEndOnePassOneFlag", {"Now: Shout", "Next: Sail", "Radio ZU 89,0"}, 1, false, false),
        kind("NoEndTwoPassesOneFlag", {"Now: Shout", "Next: Sail", "Radio ZU 89,0"}, 2, false, false),
    };
    // A name a bit error away from the one it alternates with: "  " and
    // "0 " differ in one bit.
    StationKind names = kind("NameAlternatingWithItsFrequency", {"Hits all day"}, 0, true);
    names.settings.stationName = "HITS";
    names.settings.moreStationNames = {" 89,0 FM"};
    names.settings.passesPerName = 2;
    kinds.push_back(names);
    return kinds;
}

struct Condition {
    StationKind station;
    int lossPercent;
};

void PrintTo(const Condition &condition, std::ostream *out)
{
    *out << condition.station.label << " at " << condition.lossPercent << " % loss";
}

// As a display shows a text: up to its carriage return, without the spaces after.
std::string asShown(std::string text)
{
    text = text.substr(0, text.find('\r'));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string charsOf(const RdsGroup &group, bool versionB)
{
    std::string chars;
    for (RdsGroup::Block block : {RdsGroup::C, RdsGroup::D}) {
        if (block == RdsGroup::C && versionB)
            continue;
        chars += static_cast<char>(group[block] >> 8);
        chars += static_cast<char>(group[block] & 0xFF);
    }
    return chars;
}

// Whether the decoder takes a group heard for one of an unknown type: its
// block B lost, or a PI not the station's (2B carries it in block C too).
bool unknownType(const RdsGroup &heard)
{
    if (!heard.has(RdsGroup::B))
        return true;
    if (!heard.has(RdsGroup::A) && heard.versionB() && heard.has(RdsGroup::C))
        return heard[RdsGroup::C] != kPi;
    return false;
}

// A pass as sent: the groups of its segments, in order, and what it carried.
struct Pass {
    std::vector<size_t> groups;
    std::string carried;
    bool clean = false;
    size_t endsAt = 0;  // the group that tells it whole: its last, or the one that closes it
};

// The passes of the groups sent whose type is `type` (0: name, 2: text),
// each marked clean when every segment of it arrived whole and as sent,
// with fewer groups of unknown type between two of its segments than can
// hide a pass (four for the name; k + 2 after text segment k). A text
// without an end marker is clean only when the group that ends it (the
// next text group) arrived too, with no group of unknown type before it,
// as otherwise its segment k + 1 may have been lost, and with at most k
// between its segments k and k + 1, as k + 1 could have been another
// text's segments 0..k.
std::vector<Pass> passesOf(const std::vector<RdsGroup> &sent, const std::vector<RdsGroup> &heard, int type,
                           size_t lockedFrom)
{
    std::vector<Pass> passes;
    std::vector<size_t> ofType;
    for (size_t i = 0; i < sent.size(); ++i) {
        if (sent[i].typeCode() == type)
            ofType.push_back(i);
    }
    auto segmentOf = [&](size_t i) {
        return static_cast<int>(sent[i].get(type == 0 ? RdsField::NameSegment : RdsField::TextSegment));
    };
    auto unknownBetween = [&](size_t from, size_t to) {
        int unknown = 0;
        for (size_t i = from + 1; i < to; ++i)
            unknown += unknownType(heard[i]) ? 1 : 0;
        return unknown;
    };
    for (size_t at = 0; at < ofType.size(); ++at) {
        if (segmentOf(ofType[at]) != 0)
            continue;
        Pass pass;
        size_t next = at;
        while (next < ofType.size() && segmentOf(ofType[next]) == static_cast<int>(pass.groups.size()) &&
               (type == 0 || pass.groups.empty() ||
                sent[ofType[next]].get(RdsField::TextAbFlag) == sent[pass.groups[0]].get(RdsField::TextAbFlag)))
            pass.groups.push_back(ofType[next++]);
        // The recording's end cut the last pass short.
        if (next == ofType.size())
            break;
        bool clean = pass.groups.front() >= lockedFrom;
        for (size_t i : pass.groups) {
            pass.carried += type == 0 ? std::string{static_cast<char>(sent[i][RdsGroup::D] >> 8),
                                                    static_cast<char>(sent[i][RdsGroup::D] & 0xFF)}
                                      : charsOf(sent[i], sent[i].versionB());
        }
        bool hasEnd = type == 0 || pass.carried.find('\r') != std::string::npos || pass.groups.size() == 16;
        for (size_t k = 0; k < pass.groups.size(); ++k) {
            size_t i = pass.groups[k];
            bool versionB = sent[i].versionB();
            bool whole = heard[i].has(RdsGroup::B) && heard[i].has(RdsGroup::D) &&
                         (type == 0 || versionB || heard[i].has(RdsGroup::C)) && !unknownType(heard[i]) &&
                         heard[i][RdsGroup::D] == sent[i][RdsGroup::D] &&
                         (type == 0 || versionB || heard[i][RdsGroup::C] == sent[i][RdsGroup::C]);
            int bound = type == 0 ? 4 : static_cast<int>(hasEnd ? k + 1 : k);
            clean = clean && whole && (k == 0 || unknownBetween(pass.groups[k - 1], i) < bound);
        }
        pass.endsAt = hasEnd ? pass.groups.back() : ofType[next];
        if (!hasEnd) {
            clean = clean && next < ofType.size() && !unknownType(heard[ofType[next]]) &&
                    unknownBetween(pass.groups.back(), ofType[next]) == 0;
        }
        pass.clean = clean;
        passes.push_back(pass);
    }
    return passes;
}

// The passes that came clean with the pass of it before them (in a row,
// or the turn before): the decoder must show what they carried by their
// end.
std::vector<Pass> cleanTwiceRunning(const std::vector<Pass> &passes, bool isText)
{
    std::vector<Pass> due;
    std::map<std::string, bool> lastWasClean;
    for (const auto &pass : passes) {
        std::string carried = isText ? asShown(pass.carried) : pass.carried;
        if (pass.clean && lastWasClean[carried]) {
            due.push_back(pass);
            due.back().carried = carried;
        }
        lastWasClean[carried] = pass.clean;
    }
    return due;
}

// Whether `value` was shown from the pass's first group to its end.
bool shownDuring(const std::vector<std::pair<size_t, std::string>> &shown, const Pass &pass, const std::string &value)
{
    for (const auto &[at, what] : shown) {
        if (at >= pass.groups.front() && at <= pass.endsAt && what == value)
            return true;
    }
    return false;
}

class StationUnderNoise : public ::testing::TestWithParam<Condition> {};

TEST_P(StationUnderNoise, ShowsWhatPassesCarriedAndEverythingThatCameCleanTwice)
{
    const EncoderSettings &station = GetParam().station.settings;
    std::set<std::string> sentNames, sentTexts;
    sentNames.insert((station.stationName + "        ").substr(0, 8));
    for (const auto &name : station.moreStationNames)
        sentNames.insert((name + "        ").substr(0, 8));
    for (const auto &text : station.radioTexts)
        sentTexts.insert(asShown(text));

    for (int bitErrorsPerThousand : {0, 4, 10}) {
        for (uint32_t seed : {1u, 2u, 3u}) {
            std::string context =
                std::string(GetParam().station.label) + ", " + std::to_string(GetParam().lossPercent) + " % loss, " +
                std::to_string(bitErrorsPerThousand) + " bit errors per thousand groups, seed " + std::to_string(seed);
            SCOPED_TRACE(context);
            RdsEncoder encoder(station);
            BlockNoise noise(GetParam().lossPercent, seed * 7919u);
            UndetectedBitErrors bitErrors(bitErrorsPerThousand, seed * 104729u);
            std::vector<RdsGroup> sent, heard;
            RdsDecoder decoder;
            std::set<std::string> shownNames, shownTexts;
            std::vector<std::pair<size_t, std::string>> namesShownAt, textsShownAt;
            size_t lockedFrom = kGroups;
            int64_t now = 1797406200000;
            for (int i = 0; i < kGroups; ++i, now += kMillisecondsPerGroup) {
                sent.push_back(encoder.next(now));
                heard.push_back(bitErrors.apply(noise.apply(sent.back())));
                unsigned published = decoder.feed(heard.back());
                if (decoder.programmeId() && lockedFrom == static_cast<size_t>(kGroups))
                    lockedFrom = static_cast<size_t>(i);
                if (published & RdsDecoder::StationName) {
                    namesShownAt.emplace_back(i, utf16ToUtf8(*decoder.stationName()));
                    shownNames.insert(namesShownAt.back().second);
                }
                if (published & RdsDecoder::RadioText) {
                    textsShownAt.emplace_back(i, asShown(utf16ToUtf8(*decoder.radioText())));
                    shownTexts.insert(textsShownAt.back().second);
                }
            }
            // The noise is what it says.
            ASSERT_LT(lockedFrom, 100u);
            if (bitErrorsPerThousand > 0) {
                ASSERT_GT(bitErrors.planted(), kGroups * bitErrorsPerThousand / 2000);
                ASSERT_LT(bitErrors.planted(), kGroups * bitErrorsPerThousand * 2 / 1000);
            }
            int lost = 0;
            for (const auto &group : heard) {
                for (bool received : group.received)
                    lost += received ? 0 : 1;
            }
            ASSERT_NEAR(lost, kGroups * 4 * GetParam().lossPercent / 100, kGroups * 4 / 100 + 1);

            std::vector<Pass> namePasses = passesOf(sent, heard, 0, lockedFrom);
            std::vector<Pass> textPasses = passesOf(sent, heard, 2, lockedFrom);
            std::vector<Pass> dueNames = cleanTwiceRunning(namePasses, false);
            std::vector<Pass> dueTexts = cleanTwiceRunning(textPasses, true);
            // Every pass carried a whole text or name of the station, so
            // what passes carried is what it sent; without noise all of it
            // came clean twice.
            for (const auto &pass : textPasses)
                ASSERT_TRUE(sentTexts.count(asShown(pass.carried))) << "a pass of '" << pass.carried << "'";
            for (const auto &pass : namePasses)
                ASSERT_TRUE(sentNames.count(pass.carried)) << "a pass of '" << pass.carried << "'";
            if (GetParam().lossPercent == 0 && bitErrorsPerThousand == 0) {
                std::set<std::string> dueTextSet, dueNameSet;
                for (const auto &pass : dueTexts)
                    dueTextSet.insert(pass.carried);
                for (const auto &pass : dueNames)
                    dueNameSet.insert(pass.carried);
                ASSERT_EQ(dueTextSet, sentTexts);
                ASSERT_EQ(dueNameSet, sentNames);
            }

            for (const auto &name : shownNames)
                EXPECT_TRUE(sentNames.count(name)) << "shown, never sent: '" << name << "'";
            for (const auto &text : shownTexts)
                EXPECT_TRUE(sentTexts.count(text)) << "shown, never sent: '" << text << "'";
            // Everything that came clean twice running is shown; without
            // bit errors by the end of that second pass. A bit error one
            // bit from a segment lately may hold it back a reception (a
            // bit error's twin looks the same), so then by the recording's
            // end.
            if (bitErrorsPerThousand > 0) {
                for (const auto &pass : dueNames)
                    EXPECT_TRUE(shownNames.count(pass.carried)) << "came clean twice, never shown: " << pass.carried;
                for (const auto &pass : dueTexts)
                    EXPECT_TRUE(shownTexts.count(pass.carried)) << "came clean twice, never shown: " << pass.carried;
                continue;
            }
            int missedNames = 0, missedTexts = 0;
            for (const auto &pass : dueNames) {
                if (!shownDuring(namesShownAt, pass, pass.carried) && ++missedNames <= 3)
                    ADD_FAILURE() << "came clean twice running, not shown by group " << pass.endsAt << ": '"
                                  << pass.carried << "'";
            }
            for (const auto &pass : dueTexts) {
                if (!shownDuring(textsShownAt, pass, pass.carried) && ++missedTexts <= 3)
                    ADD_FAILURE() << "came clean twice running, not shown by group " << pass.endsAt << ": '"
                                  << pass.carried << "'";
            }
            EXPECT_EQ(missedNames, 0);
            EXPECT_EQ(missedTexts, 0);
        }
    }
}

std::vector<Condition> conditions()
{
    std::vector<Condition> all;
    for (const auto &station : stationKinds()) {
        for (int loss : {0, 3, 10})
            all.push_back({station, loss});
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Kinds, StationUnderNoise, ::testing::ValuesIn(conditions()),
                         [](const ::testing::TestParamInfo<Condition> &info) {
                             return std::string(info.param.station.label) + "Loss" +
                                    std::to_string(info.param.lossPercent);
                         });

}  // namespace

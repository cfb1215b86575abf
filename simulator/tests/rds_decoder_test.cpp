/*
 * Feeds hand-built RDS groups to RdsDecoder and checks what it publishes: programme
 * identification, station name, radio text and clock time. The fixture starts locked on kPi, so
 * its tests deal with the data and not with the lock. Names and texts must arrive twice before
 * they show, so a test first sends them through heardBefore and then sends the pass it examines.
 * feed returns flags for what was published, while name() and text() read the decoder's current
 * state. Parameterised suites repeat one scenario over lost blocks, text endings, impossible clock
 * values and noise levels.
 */
#include "rds_decoder.h"

#include <gtest/gtest.h>

#include <set>

#include "bit_errors.h"
#include "block_noise.h"
#include "charset.h"
#include "group_builders.h"

namespace {

constexpr uint16_t kPi = 0xC201;
// A std::string and not a char pointer, so that "Hello" + kCR concatenates.
const std::string kCR = "\r";

class DecoderTest : public ::testing::Test {
protected:
    // Locks on kPi with two groups that carry nothing else.
    void SetUp() override
    {
        // Block B of 0x1000 is group type 1, version A: it carries neither name nor text, so the
        // lock leaves no characters counted as heard.
        feed(groupOf(kPi, 0x1000, 0, 0));
        feed(groupOf(kPi, 0x1000, 0, 0));
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // unlocked decoder.
        ASSERT_EQ(decoder.programmeId(), kPi);
    }

    unsigned feed(const RdsGroup &group) { return decoder.feed(group); }
    // What the station sent before: the decoder counts a segment's
    // characters only once they have arrived before.
    void heardBefore(const std::vector<RdsGroup> &groups) { feed(groups); }
    unsigned feed(const std::vector<RdsGroup> &groups)
    {
        // The flags of all groups are ORed together: the result tells what was published somewhere
        // in the sequence, not by which group or how often.
        unsigned published = RdsDecoder::Nothing;
        for (const auto &group : groups)
            published |= decoder.feed(group);
        return published;
    }
    std::optional<std::string> name() const { return utf8(decoder.stationName()); }
    std::optional<std::string> text() const { return utf8(decoder.radioText()); }
    // Keeps "nothing published" apart from an empty string: EXPECT_FALSE(name()) checks that there
    // is no value at all.
    static std::optional<std::string> utf8(const std::optional<std::u16string> &value)
    {
        return value ? std::optional<std::string>(utf16ToUtf8(*value)) : std::nullopt;
    }

    RdsDecoder decoder;
};

TEST(DecoderLock, AcceptsNoDataBeforeThePiIsSeenTwiceInARow)
{
    // A decoder of its own, as the fixture's is already locked before the test body starts.
    RdsDecoder decoder;
    auto cycle = nameCycle(kPi, "VELMARO ");
    decoder.feed(cycle[0]);
    EXPECT_FALSE(decoder.programmeId());
    // The second group locks, but the first segment was never accepted.
    for (size_t i = 1; i < cycle.size(); ++i)
        decoder.feed(cycle[i]);
    EXPECT_EQ(decoder.programmeId(), kPi);
    EXPECT_FALSE(decoder.stationName());
    // Segment 0 has now arrived once; had the first been taken, this pass
    // would be the second.
    for (const auto &group : cycle)
        decoder.feed(group);
    EXPECT_FALSE(decoder.stationName());
    for (const auto &group : cycle)
        decoder.feed(group);
    EXPECT_EQ(utf16ToUtf8(*decoder.stationName()), "VELMARO ");
}

TEST(DecoderLock, AlternatingPiCodesNeverLock)
{
    RdsDecoder decoder;
    // Even i sends 0x2222 and odd i 0x1111, so no PI comes twice in a row although each is seen
    // four times. The segments run 0 to 3 twice, so it is the missing lock that holds the name
    // back.
    for (int i = 0; i < 8; ++i)
        decoder.feed(nameGroup(i % 2 ? 0x1111 : 0x2222, i % 4, "ABCDEFGH"));
    EXPECT_FALSE(decoder.programmeId());
    EXPECT_FALSE(decoder.stationName());
}

TEST_F(DecoderTest, AnotherStationConfirmedTwiceClearsEverything)
{
    heardBefore(nameCycle(kPi, "VELMARO "));
    heardBefore(textPassA(kPi, false, "Hello" + kCR));
    feed(nameCycle(kPi, "VELMARO "));
    feed(textPassA(kPi, false, "Hello" + kCR));
    ASSERT_TRUE(name() && text());

    // One stray group of another PI is ignored...
    feed(nameGroup(0xD3C2, 0, "OTHER   "));
    EXPECT_EQ(decoder.programmeId(), kPi);
    EXPECT_EQ(name(), "VELMARO ");
    // ...two in a row are a new station.
    feed(nameGroup(0xD3C2, 0, "OTHER   "));
    EXPECT_EQ(decoder.programmeId(), 0xD3C2);
    EXPECT_FALSE(name());
    EXPECT_FALSE(text());
}

TEST_F(DecoderTest, VersionBGroupsCarryThePiInBlockC)
{
    // The fixture's decoder already holds kPi and would pass without reading block C. This one has
    // block A missing from both groups, so the PI can come from block C alone.
    RdsDecoder fresh;
    RdsGroup group = losing(textGroupB(kPi, false, 0, "ab" + kCR), RdsGroup::A);
    fresh.feed(group);
    fresh.feed(group);
    EXPECT_EQ(fresh.programmeId(), kPi);
}

TEST_F(DecoderTest, GroupWithLostPiStillCountsOnceLocked)
{
    auto cycle = nameCycle(kPi, "VELMARO ");
    heardBefore(cycle);
    cycle[2] = losing(cycle[2], RdsGroup::A);
    // Compared for equality, not tested for one bit: the pass must publish the name and nothing
    // besides.
    EXPECT_EQ(feed(cycle), RdsDecoder::StationName);
    EXPECT_EQ(name(), "VELMARO ");
}

TEST_F(DecoderTest, StationNameIsPublishedOnlyAfterAWholeCycle)
{
    auto cycle = nameCycle(kPi, "VELMARO ");
    heardBefore(cycle);
    // Eight characters travel two to a group, so segments 0 to 2 bring "VELMAR" and the name has
    // to wait for "O " in segment 3.
    for (int segment = 0; segment < 3; ++segment) {
        EXPECT_EQ(feed(cycle[segment]), RdsDecoder::Nothing);
        EXPECT_FALSE(name());
    }
    EXPECT_EQ(feed(cycle[3]), RdsDecoder::StationName);
    EXPECT_EQ(name(), "VELMARO ");
}

TEST_F(DecoderTest, ChangedNameIsNeverShownHalfUpdated)
{
    heardBefore(nameCycle(kPi, "OLD NAME"));
    feed(nameCycle(kPi, "OLD NAME"));
    auto next = nameCycle(kPi, "NEW TEXT");
    heardBefore(next);
    EXPECT_EQ(name(), "OLD NAME") << "a name heard once";
    // The two names differ in each segment. Were the characters written straight into the shown
    // name, it would read "NED NAME" after segment 0 and "NEW NAME" after segment 1.
    for (int segment = 0; segment < 3; ++segment) {
        feed(next[segment]);
        EXPECT_EQ(name(), "OLD NAME") << "after segment " << segment;
    }
    feed(next[3]);
    EXPECT_EQ(name(), "NEW TEXT");
}

// Which segment of the cycle is damaged, and which of its blocks is missing.
struct LostBlockCase {
    int segment;
    RdsGroup::Block block;
};

class LostBlockInCycle : public DecoderTest, public ::testing::WithParamInterface<LostBlockCase> {};

TEST_P(LostBlockInCycle, BreaksTheCycleUntilTheNextWholeOne)
{
    heardBefore(nameCycle(kPi, "OLD NAME"));
    feed(nameCycle(kPi, "OLD NAME"));
    heardBefore(nameCycle(kPi, "NEW NAME"));
    auto cycle = nameCycle(kPi, "NEW NAME");
    // Segments 2 and 3 are "NA" and "ME" in both names. Losing one of them must hold the new name
    // back as well, though the characters already known would fit.
    cycle[GetParam().segment] = losing(cycle[GetParam().segment], GetParam().block);
    feed(cycle);
    EXPECT_EQ(name(), "OLD NAME");
    // The segments after the loss do not complete the old pass either.
    feed(nameCycle(kPi, "NEW NAME"));
    EXPECT_EQ(name(), "NEW NAME");
}

// Block D carries a name's two characters; without block B the group's type and segment number are
// unknown. Both kinds of loss have to break the cycle.
INSTANTIATE_TEST_SUITE_P(EverySegment, LostBlockInCycle,
                         ::testing::Values(LostBlockCase{0, RdsGroup::D}, LostBlockCase{1, RdsGroup::D},
                                           LostBlockCase{2, RdsGroup::D}, LostBlockCase{3, RdsGroup::D},
                                           LostBlockCase{1, RdsGroup::B}, LostBlockCase{2, RdsGroup::B}));

TEST_F(DecoderTest, SegmentSentTwiceDoesNotBreakTheCycle)
{
    auto cycle = nameCycle(kPi, "ABCDEFGH");
    heardBefore(cycle);
    // A repeat with the same characters is accepted in place; the name completes with the single
    // segment 3.
    feed({cycle[0], cycle[0], cycle[1], cycle[1], cycle[2], cycle[2], cycle[3]});
    EXPECT_EQ(name(), "ABCDEFGH");
}

TEST_F(DecoderTest, RepeatedSegmentWithOtherCharactersBreaksTheCycle)
{
    heardBefore(nameCycle(kPi, "OLD NAME"));
    feed(nameCycle(kPi, "OLD NAME"));
    auto cycle = nameCycle(kPi, "ABCDEFGH");
    heardBefore(cycle);
    // Segment 1 comes first as "CD", then as "xx". Segments 2 and 3 follow in order, yet the pass
    // must not complete with either version.
    feed({cycle[0], cycle[1], nameGroup(kPi, 1, "xxxxxxxx"), cycle[2], cycle[3]});
    EXPECT_EQ(name(), "OLD NAME");
}

TEST_F(DecoderTest, SegmentsOutOfOrderDoNotMakeAName)
{
    auto cycle = nameCycle(kPi, "ABCDEFGH");
    heardBefore(cycle);
    // All four segments arrive, each heard before, so the order 0, 2, 1, 3 is the one thing that
    // keeps the name from showing.
    feed({cycle[0], cycle[2], cycle[1], cycle[3]});
    EXPECT_FALSE(name());
}

struct TextCase {
    // Becomes part of the test's name, so it must be unique in the suite and made of letters,
    // digits and underscores.
    const char *label;
    std::vector<RdsGroup> groups;
    // Without a value when no text may be shown even after the second pass.
    std::optional<std::string> expected;
};

class RadioTextEnding : public DecoderTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(RadioTextEnding, PublishesTheTextUpToItsEnd)
{
    heardBefore(GetParam().groups);
    feed(GetParam().groups);
    EXPECT_EQ(text(), GetParam().expected);
}

// Both lengths fill 16 segments: 64 characters at four to a 2A group, 32 at two to a 2B group. A
// full text has no room for a carriage return and must end without one.
const std::string k64 = "0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789ABCDEF";
const std::string k32 = "0123456789abcdef0123456789ABCDEF";

std::vector<RdsGroup> textPassB(bool abFlag, const std::string &text)
{
    std::vector<RdsGroup> groups;
    // Rounds up to whole groups: "Short" and its carriage return are 6 characters, segments 0 to
    // 2; 3 characters take two groups, and an empty text gives none.
    for (size_t segment = 0; segment * 2 < text.size(); ++segment)
        groups.push_back(textGroupB(kPi, abFlag, static_cast<int>(segment), text));
    return groups;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RadioTextEnding,
    ::testing::Values(TextCase{"CarriageReturnEndsText", textPassA(kPi, false, "Hello world" + kCR), "Hello world"},
                      TextCase{"CarriageReturnFirstInSegment", textPassA(kPi, false, "ABCD" + kCR + "xyz"), "ABCD"},
                      TextCase{"FullLengthWithoutCarriageReturn", textPassA(kPi, false, k64), k64},
                      TextCase{"ShortTextWithoutEndIsNeverWhole", textPassA(kPi, false, "No end here"), std::nullopt},
                      TextCase{"VersionBEndsAtCarriageReturn", textPassB(false, "Short" + kCR), "Short"},
                      TextCase{"VersionBFullLengthIs32", textPassB(false, k32), k32},
                      TextCase{"SegmentBeyondVersionBLengthIgnored",
                               [] {
                                   auto groups = textPassB(false, k32);
                                   // Comes after all 16 segments and is segment 0 again, with
                                   // other characters. It must neither alter nor remove the 32
                                   // characters just published.
                                   groups.push_back(textGroupB(kPi, false, 0, "zz"));
                                   return groups;
                               }(),
                               k32}),
    [](const ::testing::TestParamInfo<TextCase> &info) { return info.param.label; });

TEST_F(DecoderTest, VersionAAndVersionBTextsAreKeptApart)
{
    std::string textA = "ABCDEFGH" + kCR;
    std::string textB = "xy" + kCR;
    auto passA = textPassA(kPi, false, textA);
    heardBefore(passA);
    heardBefore(
        {textGroupB(kPi, false, 1, "zzzz"), textGroupB(kPi, false, 0, textB), textGroupB(kPi, false, 1, textB)});
    // Both texts have now been heard once in full, and 2B segment 1 also with "zz" in place of its
    // carriage return. From here on a missing text is due to an incomplete pass.
    ASSERT_FALSE(text());
    // A 2B group between the 2A segments neither breaks nor joins the 2A text.
    feed(passA[0]);
    feed(textGroupB(kPi, false, 1, "zzzz"));
    feed(passA[1]);
    feed(textGroupB(kPi, false, 0, textB));
    EXPECT_FALSE(text()) << "2A still incomplete, 2B had no end yet";
    feed(passA[2]);
    EXPECT_EQ(text(), "ABCDEFGH");
    // Segment 0 repeats the characters it had before the 2A text was published. Segment 1 then
    // brings the carriage return, and the 2B text replaces the 2A one: the text completed last is
    // shown.
    feed(textGroupB(kPi, false, 0, textB));
    feed(textGroupB(kPi, false, 1, textB));
    EXPECT_EQ(text(), "xy");
}

TEST_F(DecoderTest, AbFlagChangeClearsTheTextAndThePassInProgress)
{
    std::string second = "Second text" + kCR;
    heardBefore(textPassA(kPi, false, "First text" + kCR));
    heardBefore(textPassA(kPi, true, second));
    feed(textPassA(kPi, false, "First text" + kCR));
    // The first text's two receptions lie on either side of a pass under the other flag, so what
    // was heard counts even though the flag went to true and back.
    ASSERT_EQ(text(), "First text");
    // Half of the new text under the old flag...
    feed(textGroupA(kPi, false, 0, second));
    feed(textGroupA(kPi, false, 1, second));
    // ...then the flag flips: the rest must not complete the earlier pass.
    feed(textGroupA(kPi, true, 2, second));
    EXPECT_FALSE(text());
    feed(textPassA(kPi, true, second));
    EXPECT_EQ(text(), "Second text");
}

TEST_F(DecoderTest, StationThatNeverTogglesStillReplacesItsTextWhole)
{
    heardBefore(textPassA(kPi, false, "Morning show with Ann" + kCR));
    heardBefore(textPassA(kPi, false, "Traffic news" + kCR));
    feed(textPassA(kPi, false, "Morning show with Ann" + kCR));
    auto next = textPassA(kPi, false, "Traffic news" + kCR);
    // Stops before the last group. "Traffic news" fills segments 0 to 2, and segment 3 brings the
    // carriage return that makes the text whole, so the old one must stand until then.
    for (size_t i = 0; i + 1 < next.size(); ++i) {
        feed(next[i]);
        EXPECT_EQ(text(), "Morning show with Ann");
    }
    feed(next.back());
    EXPECT_EQ(text(), "Traffic news");
}

TEST_F(DecoderTest, LostTextBlockLeavesAHoleThatTheNextPassFills)
{
    auto pass = textPassA(kPi, false, "Hello world" + kCR);
    heardBefore(pass);
    auto damaged = pass;
    damaged[1] = losing(damaged[1], RdsGroup::C);
    EXPECT_EQ(feed(damaged), RdsDecoder::Nothing);
    EXPECT_FALSE(text());
    // Neither of the last two passes is whole: one lacks block C of segment 1, the other block D
    // of segment 0. The text still publishes, so its segments may come from different passes,
    // unlike a name, which needs an unbroken cycle.
    pass[0] = losing(pass[0], RdsGroup::D);
    EXPECT_EQ(feed(pass), RdsDecoder::RadioText);
    EXPECT_EQ(text(), "Hello world");
}

TEST_F(DecoderTest, NameAndTextGoThroughTheCharacterTable)
{
    // 0x8D, 0x91, 0xA9: sharp s, a with diaeresis, euro sign.
    heardBefore(nameCycle(kPi, std::string("Gr\x91\x8D") + "e \xA9"));
    // The literal is split because a hex escape takes all hex digits that follow: "\x8De" would be
    // read as one number. The seven characters given are padded with a space to eight.
    feed(nameCycle(kPi, std::string("Gr\x91\x8D") + "e \xA9"));
    EXPECT_EQ(name(), "Gräße € ");
}

TEST_F(DecoderTest, ResetForgetsEverything)
{
    heardBefore(nameCycle(kPi, "VELMARO "));
    heardBefore(textPassA(kPi, false, "Hello" + kCR));
    feed(nameCycle(kPi, "VELMARO "));
    feed(textPassA(kPi, false, "Hello" + kCR));
    ASSERT_TRUE(name() && text());
    decoder.reset();
    EXPECT_FALSE(decoder.programmeId());
    EXPECT_FALSE(name());
    EXPECT_FALSE(text());
    // What had arrived is forgotten too: one pass is a first reception again.
    feed({groupOf(kPi, 0x1000, 0, 0), groupOf(kPi, 0x1000, 0, 0)});
    // The two groups before this restored the lock, which reset had dropped too. A name missing
    // now is therefore due to the forgotten reception and not to an unknown PI.
    feed(nameCycle(kPi, "VELMARO "));
    feed(textPassA(kPi, false, "Hello" + kCR));
    EXPECT_FALSE(name());
    EXPECT_FALSE(text());
}

// MJD 45218 is 1982-09-06, the worked example of the day count.
constexpr uint32_t kMjd1982_09_06 = 45218;

TEST_F(DecoderTest, ClockTimeIsLocalTimeWithItsOffset)
{
    // No heardBefore here: a clock group is published the first time it arrives. 23:45 UTC plus 2
    // half hours is 00:45, so the date moves on to the 7th.
    EXPECT_EQ(feed(clockGroup(kPi, {kMjd1982_09_06, 23, 45, 2})), RdsDecoder::Clock);
    ClockTime ahead{1982, 9, 7, 0, 45, 60};
    EXPECT_EQ(decoder.clockTime(), ahead);
    // Behind UTC: the sign bit set, 19 half hours.
    EXPECT_EQ(feed(clockGroup(kPi, {kMjd1982_09_06, 3, 10, -19})), RdsDecoder::Clock);
    // 03:10 less 9 h 30 min is 17:40 the day before; the offset is kept in minutes, -19 * 30 =
    // -570.
    ClockTime behind{1982, 9, 5, 17, 40, -570};
    EXPECT_EQ(decoder.clockTime(), behind);
    // The day count's top bits travel in block B, the hour's top bit in block C.
    EXPECT_EQ(feed(clockGroup(kPi, {61390, 16, 59, 0})), RdsDecoder::Clock);
    // With offset 0 the hour shows as sent: losing the top one of its five bits would turn 16 into
    // 0.
    ClockTime later{2026, 12, 16, 16, 59, 0};
    EXPECT_EQ(decoder.clockTime(), later);
}

struct ImpossibleClock {
    const char *label;
    ClockFields fields;
};

class ImpossibleClockValues : public DecoderTest, public ::testing::WithParamInterface<ImpossibleClock> {};

TEST_P(ImpossibleClockValues, AreRejectedAndKeepTheLastGoodTime)
{
    feed(clockGroup(kPi, {kMjd1982_09_06, 12, 0, 0}));
    // Kept as an optional and compared whole below, so a rejected group may change no field of it.
    auto good = decoder.clockTime();
    ASSERT_TRUE(good);
    EXPECT_EQ(feed(clockGroup(kPi, GetParam().fields)), RdsDecoder::Nothing);
    EXPECT_EQ(decoder.clockTime(), good);
}

// The values lie just past the limits or at the end of what the field can hold: 28 half hours are
// 14 hours, so 29 is too many, and 31 is the most five bits give. Day 15078 is 28 February 1900
// and day 88128 is 1 March 2100.
INSTANTIATE_TEST_SUITE_P(Cases, ImpossibleClockValues,
                         ::testing::Values(ImpossibleClock{"Hour24", {kMjd1982_09_06, 24, 0, 0}},
                                           ImpossibleClock{"Hour31", {kMjd1982_09_06, 31, 0, 0}},
                                           ImpossibleClock{"Minute60", {kMjd1982_09_06, 12, 60, 0}},
                                           ImpossibleClock{"OffsetBeyond14Hours", {kMjd1982_09_06, 12, 0, 29}},
                                           ImpossibleClock{"NegativeOffsetBeyond14Hours", {kMjd1982_09_06, 12, 0, -31}},
                                           ImpossibleClock{"DayZero", {0, 12, 0, 0}},
                                           ImpossibleClock{"BeforeMarch1900", {15078, 12, 0, 0}},
                                           ImpossibleClock{"AfterFebruary2100", {88128, 12, 0, 0}}),
                         [](const ::testing::TestParamInfo<ImpossibleClock> &info) { return info.param.label; });

TEST_F(DecoderTest, ClockGroupWithALostBlockIsIgnored)
{
    EXPECT_EQ(feed(losing(clockGroup(kPi, {kMjd1982_09_06, 12, 0, 0}), RdsGroup::D)), RdsDecoder::Nothing);
    EXPECT_FALSE(decoder.clockTime());
}

// A station heard through noise that scrolls through names (each sent whole)
// and changes its texts without always toggling the A/B flag, some of them
// without an end marker: whatever the loss, and with bit errors that error
// correction let through, the decoder shows only names and texts the
// station sent, and shows them all.
struct Noise {
    int lossPercent;
    int bitErrorsPerThousandGroups;
};

class DecoderUnderNoise : public ::testing::TestWithParam<Noise> {};

TEST_P(DecoderUnderNoise, ShowsOnlyAndAllOfWhatTheStationSent)
{
    // Written out to the full eight characters, since the names shown are compared without
    // trimming.
    const std::vector<std::string> names = {"RADIO ZU", " 89,0 FM", "NEWS 24 ", "HITS    "};
    const std::vector<std::string> texts = {"Power Hit Radio ", "Now: Song A by Band" + kCR,
                                            "Now: Song B by Bond" + kCR, "Traffic news on the hour",
                                            "Morning show" + kCR};
    // Fixed seeds make each run lose the same blocks and flip the same bits, so a failure can be
    // repeated.
    BlockNoise noise(GetParam().lossPercent, 12345);
    UndetectedBitErrors bitErrors(GetParam().bitErrorsPerThousandGroups, 678910);
    Xorshift32 dice(2463534242u);  // which group comes next
    RdsDecoder decoder;
    std::set<std::string> shownNames, shownTexts;
    size_t name = 0, text = 0;
    int nameSegment = 0, textSegment = 0;
    bool abFlag = false;
    for (int i = 1; i <= 60000; ++i) {
        // Changes the name only between cycles, so that each one is sent whole. If group i falls
        // inside a cycle, the change waits for a later multiple of 40.
        if (i % 40 == 0 && nameSegment == 0)
            name = (name + 1) % names.size();
        // Cuts the pass in progress short and starts the next text at segment 0. The flag flips at
        // every second change; with five texts, each comes both with and without a flip.
        if (i % 300 == 0) {
            text = (text + 1) % texts.size();
            textSegment = 0;
            if (i % 600 == 0)
                abFlag = !abFlag;
        }
        // Of 100 values, 45 give a name group, 40 a text group and 15 a group with neither, so
        // names and texts interleave irregularly.
        unsigned type = dice.next() % 100;
        RdsGroup group;
        if (type < 45) {
            group = nameGroup(kPi, nameSegment, names[name]);
            nameSegment = (nameSegment + 1) % 4;
        } else if (type < 85) {
            const std::string &sent = texts[text];
            group = textGroupA(kPi, abFlag, textSegment, sent);
            // Wraps after the last segment, the length divided by four and rounded up: 20
            // characters give 5 segments, 13 give 4.
            textSegment = (textSegment + 1) % static_cast<int>((sent.size() + 3) / 4);
        } else {
            group = groupOf(kPi, 0x1000, 0, 0);
        }
        unsigned published = decoder.feed(bitErrors.apply(noise.apply(group)));
        if (published & RdsDecoder::StationName)
            shownNames.insert(utf16ToUtf8(*decoder.stationName()));
        if (published & RdsDecoder::RadioText) {
            std::string shown = utf16ToUtf8(*decoder.radioText());
            // Trailing spaces go, as padding is not part of the text. For nothing but spaces the
            // search returns npos, and npos + 1 is 0, which leaves an empty string.
            shownTexts.insert(shown.substr(0, shown.find_last_not_of(' ') + 1));
        }
    }
    // Equal sets check both directions: no name that was never sent, and none missing.
    EXPECT_EQ(shownNames, std::set<std::string>(names.begin(), names.end()));
    std::set<std::string> sentTexts;
    for (const auto &sent : texts) {
        std::string shown = sent.substr(0, sent.find('\r'));
        sentTexts.insert(shown.substr(0, shown.find_last_not_of(' ') + 1));
    }
    EXPECT_EQ(shownTexts, sentTexts);
    // 60000 groups at n in a thousand: the errors were planted.
    EXPECT_GE(bitErrors.planted(), GetParam().bitErrorsPerThousandGroups * 50);
}

INSTANTIATE_TEST_SUITE_P(BlockLoss, DecoderUnderNoise,
                         ::testing::Values(Noise{0, 0}, Noise{2, 0}, Noise{5, 0}, Noise{10, 0}, Noise{0, 3},
                                           Noise{2, 3}, Noise{5, 5}, Noise{10, 5}),
                         [](const ::testing::TestParamInfo<Noise> &info) {
                             std::string name = "Percent" + std::to_string(info.param.lossPercent);
                             // Noise{5, 0} becomes "Percent5" and Noise{5, 5}
                             // "Percent5With5BitErrorsPerThousand", so the names stay unique.
                             if (info.param.bitErrorsPerThousandGroups)
                                 name += "With" + std::to_string(info.param.bitErrorsPerThousandGroups) +
                                         "BitErrorsPerThousand";
                             return name;
                         });

}  // namespace

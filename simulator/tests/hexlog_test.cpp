/*
 * Checks the hex-row reader and writer from three sides: single lines, a whole text, and a stream
 * read in blocks. The line table settles which lines are groups; the text and stream tests build
 * on it by mixing such lines with headers, notes and lines over the length limit. expect() builds
 * the wanted group, groupLine() builds lines of an exact length, and block B is the mark that
 * tells one group from another. Text and stream are held to the same length limit, so a change in
 * how it is handled concerns both.
 */
#include "hexlog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct LineCase {
    const char *label;
    const char *line;
    bool isGroup;
    // Stays {} for a line that is no group; the test returns before it would be compared.
    RdsGroup expected;
};

RdsGroup expect(uint16_t a, uint16_t b, uint16_t c, uint16_t d, std::array<bool, 4> received = {true, true, true, true})
{
    RdsGroup group;
    group.blocks = {a, b, c, d};
    group.received = received;
    return group;
}

class HexLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(HexLine, ReadsGroupsAndSkipsEverythingElse)
{
    auto group = parseHexGroupLine(GetParam().line);
    // Ends the test on a mismatch; otherwise a line wrongly read as a group would go on to be
    // compared with an empty expected value.
    ASSERT_EQ(group.has_value(), GetParam().isGroup);
    if (!group)
        return;
    // Both arrays count: a lost block holds 0, and so does a received "0000", so the values alone
    // cannot tell them apart.
    EXPECT_EQ(group->blocks, GetParam().expected.blocks);
    EXPECT_EQ(group->received, GetParam().expected.received);
}

// After the fourth block a blank with a note or a carriage return may follow, but a block is
// exactly four hex digits or four dashes: C2011 has one digit too many and --08 mixes the two.
INSTANTIATE_TEST_SUITE_P(
    Lines, HexLine,
    ::testing::Values(
        LineCase{"Plain", "C201 0408 E0CD 5645", true, expect(0xC201, 0x0408, 0xE0CD, 0x5645)},
        LineCase{"LowerCase", "c201 0408 e0cd 5645", true, expect(0xC201, 0x0408, 0xE0CD, 0x5645)},
        LineCase{"LostBlocks", "C201 ---- E0CD ----", true, expect(0xC201, 0, 0xE0CD, 0, {true, false, true, false})},
        LineCase{"TimeStampAfter", "C201 0408 E0CD 5645 @2026/12/16 07:30:00.00", true,
                 expect(0xC201, 0x0408, 0xE0CD, 0x5645)},
        LineCase{"WindowsLineEnd", "C201 0408 E0CD 5645\r", true, expect(0xC201, 0x0408, 0xE0CD, 0x5645)},
        LineCase{"LeadingAndTabs", "  C201\t0408\tE0CD\t5645", true, expect(0xC201, 0x0408, 0xE0CD, 0x5645)},
        LineCase{"RecorderHeader", "<recorder=\"RDS Spy\" date=\"2026-12-16\" time=\"07:30:00\">", false, {}},
        LineCase{"PercentComment", "% Tuned to 87.6 MHz", false, {}}, LineCase{"Blank", "", false, {}},
        LineCase{"ThreeBlocks", "C201 0408 E0CD", false, {}},
        LineCase{"FiveDigitBlock", "C2011 0408 E0CD 5645", false, {}},
        LineCase{"NoSeparators", "C2010408E0CD5645", false, {}}, LineCase{"NotHex", "C201 04G8 E0CD 5645", false, {}},
        LineCase{"HalfLost", "C201 --08 E0CD 5645", false, {}}),
    [](const ::testing::TestParamInfo<LineCase> &info) { return info.param.label; });

TEST(HexLog, KeepsTheGroupsInOrder)
{
    // Six lines give two groups: the header, the note and the blank line are passed over, and the
    // last line has just two blocks.
    auto groups = parseHexLog("<recorder=\"x\">\n% note\nC201 0000 E0CD 5645\n\nC201 0001 E0CD 4C4D\nC201 0002");
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].blocks[1], 0x0000);
    EXPECT_EQ(groups[1].blocks[1], 0x0001);
}

TEST(HexLog, FormatIsReadBack)
{
    // Block B is 0 because a lost block is written as dashes, so another value would not come
    // back. 00AB needs its leading zeros written.
    RdsGroup group = expect(0xC201, 0, 0x00AB, 0xFFFF, {true, false, true, true});
    EXPECT_EQ(formatHexGroup(group), "C201 ---- 00AB FFFF");
    auto back = parseHexGroupLine(formatHexGroup(group));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->blocks, group.blocks);
    EXPECT_EQ(back->received, group.received);
}

// A group line whose block B names it, padded with a note to `length`
// characters (line feed not counted).
std::string groupLine(const char *blockB, size_t length)
{
    std::string line = std::string("C201 ") + blockB + " E0CD 5645 ";
    // With a four-digit block B the line has 20 characters before padding, ending in a blank so
    // that the filler is a note and not part of the fourth block. max() keeps resize() from
    // cutting the group short.
    line.resize(std::max(length, line.size()), 'x');
    return line;
}

struct StreamCase {
    const char *label;
    std::string stream;
    std::vector<uint16_t> blocksB;  // of the groups read, in order
};

class HexLogStream : public ::testing::TestWithParam<StreamCase> {};

// The reader takes the stream in blocks of 64 KiB unless told otherwise.
constexpr size_t kBlock = 1 << 16;

TEST_P(HexLogStream, ReadsLineByLineAndSkipsOverlongLines)
{
    // Small blocks: every line runs across several of them.
    for (size_t blockSize : {kBlock, size_t{7}}) {
        SCOPED_TRACE("blocks of " + std::to_string(blockSize));
        // Made anew for each block size, since the run before has read its stream to the end.
        std::istringstream in(GetParam().stream);
        HexLogReader reader(in, blockSize);
        std::vector<uint16_t> blocksB;
        // An empty result means the end of the stream. A skipped line must not give one, or
        // MegabyteLineBetweenGroups would stop at {1} instead of {1, 3}.
        while (auto group = reader.next())
            blocksB.push_back(group->blocks[RdsGroup::B]);
        EXPECT_EQ(blocksB, GetParam().blocksB);
    }
}

// The lengths put the block border inside a group. In LongestLineAcrossTwoBlocks the first line
// takes 65526 characters and a line feed, which leaves 9 of the 65536 for "C201 0002"; the rest
// comes with the next block. In GroupAcrossTwoBlocks 11 are left, so the border falls after the
// "E" of block C.
INSTANTIATE_TEST_SUITE_P(
    Streams, HexLogStream,
    ::testing::Values(
        StreamCase{"Empty", "", {}},
        StreamCase{"LastLineWithoutLineFeed", "C201 0001 E0CD 5645\nC201 0002 E0CD 5645", {1, 2}},
        StreamCase{"WindowsLineEnds", "% note\r\nC201 0001 E0CD 5645\r\nC201 0002 E0CD 5645\r\n", {1, 2}},
        StreamCase{"LongestLineIsRead", groupLine("0001", kLongestHexLine) + "\n", {1}},
        StreamCase{
            "OneCharacterMoreIsSkipped", groupLine("0001", kLongestHexLine + 1) + "\nC201 0002 E0CD 5645\n", {2}},
        StreamCase{"LongestLineAcrossTwoBlocks",
                   groupLine("0001", kBlock - 10) + "\n" + groupLine("0002", kLongestHexLine) + "\n",
                   {2}},
        StreamCase{"GroupAcrossTwoBlocks", std::string(kBlock - 12, '%') + "\nC201 0003 E0CD 5645\n", {3}},
        StreamCase{"MegabyteLineBetweenGroups",
                   "C201 0001 E0CD 5645\n" + groupLine("0002", 1 << 20) + "\nC201 0003 E0CD 5645\n",
                   {1, 3}},
        StreamCase{"OverlongLastLineWithoutLineFeed", "C201 0001 E0CD 5645\n" + groupLine("0002", 3 * kBlock), {1}}),
    [](const ::testing::TestParamInfo<StreamCase> &info) { return info.param.label; });

TEST(HexLog, WholeTextSkipsOverlongLinesAsTheStreamDoes)
{
    // The first line is one character over the limit, the second exactly at it and without a line
    // feed.
    auto groups = parseHexLog(groupLine("0001", kLongestHexLine + 1) + "\n" + groupLine("0002", kLongestHexLine));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].blocks[RdsGroup::B], 0x0002);
}

}  // namespace

// The decoder against group sequences written as a recording has them: hex
// rows, "----" for a lost block, a note after the fourth block. They are
// not made by our encoder, so the decoder is checked on its own. Each case
// lists what a listener would see change, numbered by the row (from 1) that
// changed it; "%" lines are comments, not rows.
//
// The decoder counts a segment's characters only once they have arrived at
// its address before. A case about another rule therefore begins with what
// the station sent before, so that the rule alone decides what shows.
#include "rds_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "charset.h"
#include "hexlog.h"

namespace {

// One recording and the changes it must cause. The three tables below share this type and one
// test, so a new rule is tried by adding an entry, without new code. Many entries have two stages:
// rows that give the decoder a history, then rows that try the rule against it. In BlockCLostIn0A
// rows 2 to 5 bring the four segments once, rows 6 to 9 bring them again with block C of row 7
// lost, and the name is wanted at row 9 as if nothing were missing.
struct RowsCase {
    // Becomes the last part of the test's name, so it has to be unique within its table and made
    // of letters, digits and underscores; googletest rejects other names when it registers the
    // tests. In failure messages it stands for the whole entry.
    const char *label;
    // Adjacent literals are joined into one string, so each row needs its own line feed. Without
    // it the next row would run on into the note of the row before, vanish without an error, and
    // the rows after it would be numbered one too low. The backslash and r in some notes are plain
    // text for the reader; the carriage return that the decoder gets is the 0D in the hex, as in
    // 640D for "d" and the end of the text.
    const char *rows;
    // The complete list, in order: an extra entry fails the test just as a missing one does. This
    // is how a case says that something must not appear. LostCharactersOfTheNextSegmentEndThePass
    // wants "2: pi C201" alone, so a name at its last row fails it. One row can have several
    // entries, in the order pi, ps, rt: row 11 of RealPiChange has "11: pi D3C2" and then "11: no
    // ps".
    std::vector<std::string> shown;
};

// googletest finds this through argument-dependent lookup, so it has to stay in the namespace of
// RowsCase. Without it a parameter would be printed as the raw bytes of the struct, which say
// nothing about the case.
void PrintTo(const RowsCase &rowsCase, std::ostream *out) { *out << rowsCase.label; }

// Brings a decoded value into the form the tables use. Names and texts are treated differently: a
// name is eight characters wide and its blanks are part of what is checked, as in 'HITS    ',
// while a radio text may be filled with blanks up to 64 characters, which would bury the words in
// the wanted strings. The caller chooses by the second argument.
std::string quoted(const std::u16string &value, bool trimTrailingSpaces)
{
    // The decoder hands out UTF-16, the tables hold narrow strings. Trimming can follow the
    // conversion, because in UTF-8 the byte of a blank does not occur inside a longer sequence.
    std::string text = utf16ToUtf8(value);
    // In 'Hello world' followed by 53 blanks the last other character is at index 10, so the
    // string is erased from index 11 on. For an empty value or one of blanks alone
    // find_last_not_of gives npos, and npos + 1 wraps round to 0, so everything is erased and two
    // quotes remain.
    if (trimTrailingSpaces)
        text.erase(text.find_last_not_of(' ') + 1);
    // The quotes make blanks at the ends visible: ' 89,0 FM' begins with one and 'ADIO ZU ' ends
    // with one. They also keep a value that is empty apart from "no ps" and "no rt", which stand
    // for no value at all.
    return "'" + text + "'";
}

// Replays a recording and notes differences, not states: after each group the decoder's three
// values are compared with copies of what was noted last, and an entry is added where one differs.
// A value that is merely confirmed leaves no trace. In FlippedCharacterInANameIsNeverShown the
// name is noted at row 9 and stays through the damaged row 13; row 17 completes the same name
// again, and the list still has just its two entries.
std::vector<std::string> whatIsShown(const char *rows)
{
    // One decoder for each recording, because what it has received before decides what it accepts.
    // If the cases shared one, the RADIO ZU segments of one case could confirm those of the next,
    // and a name would show a pass too early. For the same reason the outcome of a case does not
    // depend on which other cases run or in what order.
    RdsDecoder decoder;
    // Starts empty, so nothing is noted as long as the decoder reports no station. In the tables
    // the PI shows at the second group in a row that carries it: row 1 brings C201 for the first
    // time, row 2 for the second. In ZeroBurstNeverLocks five all-zero groups come first and count
    // for nothing, so rows 6 and 7 play these parts and the entry is "7: pi C201".
    std::optional<uint16_t> pi;
    // An empty optional means that nothing is shown, which differs from a string of blanks or of
    // length zero; comparing optionals keeps these apart. The copies stay as the decoder gave
    // them, in UTF-16 and untrimmed. A text that changed in its trailing blanks alone would
    // therefore still be noted, though its entry would read like the one before except for the
    // row.
    std::optional<std::u16string> name, text;
    std::vector<std::string> shown;
    int row = 0;
    // The parser drops a line that is no group without a report, so a mistyped hex digit removes
    // its row and lowers the number of each row after it by one. A wrong row number in a failure
    // can come from there. A row with dashes is still a group and is counted: in
    // ThreeGroupsWithBlockBLostKeepThePass rows 8 to 10 have no block B, and the name comes at row
    // 12. The loop keeps the returned list alive until it ends.
    for (const auto &group : parseHexLog(rows)) {
        // The values are read after each single group, since the moment at which something shows
        // is part of what is tested. In UnterminatedShortTextSeenTwice the last characters arrive
        // at row 9, but the text is wanted at row 10, when segment 0 comes and shows that no
        // segment 4 followed. A look at the values after the whole recording could not tell a
        // decoder that waits from one that guesses.
        decoder.feed(group);
        // Raised once for each group, before the comparisons, so that the first group is 1 and the
        // changes caused by one group share its number. It has to stay outside the conditions:
        // raised inside them it would number changes instead of rows, and the name in CleanPass
        // would stand at 2 instead of 9.
        std::string at = std::to_string(++row) + ": ";
        // The PI is looked at first, so a change of station stands before what it does to the name
        // and the text. In RealPiChange row 10 is the first group of D3C2 and changes nothing; row
        // 11 is the second in a row, so the PI changes and the old station's name goes in the same
        // step. OneGroupOfAnotherPi has such a group at row 10 but C201 again at row 11, and no
        // entry follows.
        if (decoder.programmeId() != pi) {
            // Without this the same difference would be noted again at each later row.
            pi = decoder.programmeId();
            // Four digits and the terminating zero take five bytes, and a 16-bit value has no more
            // digits than that.
            char hex[8];
            // The format keeps leading zeros and gives capitals, as the tables are written.
            // value_or(0) only provides a number to print when there is no PI; the digits are then
            // dropped in favour of "no pi", so a missing PI does not look like 0000.
            std::snprintf(hex, sizeof hex, "%04X", pi.value_or(0));
            // The explicit std::string is needed because a literal and a char array cannot be
            // added; the other arm of the conditional is then converted to std::string too.
            shown.push_back(at + (pi ? std::string("pi ") + hex : "no pi"));
        }
        // A name is wanted when a pass from segment 0 to 3 is whole and its segments count. A
        // broken pass leaves the old name standing; "no ps" occurs in the tables only where the
        // station changes. In SegmentZeroWithLostCharactersInThePass the pass begun at row 14
        // loses its segment 2 at row 16, and rows 18 and 19 bring the end of the other name. The
        // list still goes straight from 'RADIO ZU' at row 13 to ' 89,0 FM' at row 23.
        if (decoder.stationName() != name) {
            // Later rows are measured against this name, so a scrolling name gives one entry a
            // step and not one for the whole scroll. In ScrollingNameEachSegmentSentTwiceInARow a
            // step takes eight rows, which puts the entries at rows 9, 17, 25 and 33. The two-pass
            // form of the scroll also takes eight rows a step and has the same list.
            name = decoder.stationName();
            // The name is not trimmed, because its blanks can be the very thing at stake. In
            // BitErrorMakingTheOtherNamesSegmentAfterAnotherStart row 20 brings 3020, "0" and a
            // blank, in place of two blanks. These characters came to segment 2 before, at rows 8
            // and 16, but after the beginning of the other name. If that were enough, row 21 would
            // give 'HITS0   '; instead the next entry after row 17 is 'HITS    ' at row 25.
            shown.push_back(at + (name ? "ps " + quoted(*name, false) : "no ps"));
        }
        // A shown text, unlike a name, is taken away when the flag changes. In
        // RotationOfFourTextsUnderAlternatingFlags 'Now: Shout' shows at row 16, row 17 is the
        // first group under the other flag and clears it, and row 19 completes 'Next: Sail'. Just
        // the state after a group is seen: at row 16 of
        // UnterminatedTextTwoPassesUnderAlternatingFlags the flag changes as well, but the run
        // that ends there is shown at once, so the new text is noted without a "no rt".
        if (decoder.radioText() != text) {
            // While the flag stays the same, a new text replaces the old one directly. In
            // TextChangedWithoutTheFlag 'Morning show' stands from row 13 until row 17 brings the
            // carriage return of 'Traffic news'. Rows 14 to 16 already carry parts of the new text
            // and must change nothing, so that no mixture of the two is seen on the way.
            text = decoder.radioText();
            // Trimmed because the padding depends on how a station ends its text, while the words
            // are the same: 'Hello world' ends with a carriage return in EndedByACarriageReturn
            // and is filled up with blanks in FilledToItsFullLength. The row still tells the two
            // apart: after the first row, three segments sent twice end at row 7, and sixteen
            // segments sent twice end at row 33.
            shown.push_back(at + (text ? "rt " + quoted(*text, true) : "no rt"));
        }
    }
    // Where no name or text may show, the list holds the PI entry alone.
    // FourGroupsWithBlockBLostEndThePass is such a recording: rows 10 and 11 begin 'RADIO ZU',
    // rows 12 to 15 are unknown, and rows 16 and 17 bring the end of ' 89,0 FM'. The characters
    // have all been heard before, so the four unknown groups are what must keep 'RADI0 FM' from
    // appearing at row 17.
    return shown;
}

// Holds nothing, since decoder and history live in whatIsShown(). It is the name under which the
// three tables are attached to the one test.
class DecoderRows : public ::testing::TestWithParam<RowsCase> {};

// What the cases have in common: a value may show late or not at all, but not as a mixture of two
// values or with a character damaged on the way. Several cases form pairs on the two sides of a
// bound. Three groups with block B lost keep a pass of four segments and four end it; the same
// characters count again after 16 receptions of their address and not after 17. Moving a bound in
// the decoder therefore upsets one case of its pair.
TEST_P(DecoderRows, ShowOnlyWhatTheGroupsHoldWhole)
{
    // Repeats the label next to a failure, where the message otherwise consists of two lists and a
    // long recording.
    SCOPED_TRACE(GetParam().label);
    // Whole lists are compared, so a missing, extra, reordered or wrongly numbered entry fails.
    // The recording is added to the message; the row named in an entry is found in it by counting
    // the lines that do not begin with "%".
    EXPECT_EQ(whatIsShown(GetParam().rows), GetParam().shown) << GetParam().rows;
}

// Shared by the three instantiations below. googletest calls it for each entry and puts the result
// at the end of the test's name, so the first case runs as
// StationName/DecoderRows.ShowOnlyWhatTheGroupsHoldWhole/CleanPass.
std::string caseName(const ::testing::TestParamInfo<RowsCase> &info) { return info.param.label; }

// In these rows block A is the PI and the last two bits of block B are the segment. Block D holds
// two characters: 0002 with 4F20 puts "O" and a blank at places 4 and 5 of the name, counted from
// 0. The 1A group in front takes the first reception of the PI, so that the segment in row 2
// already counts as heard. A segment may repeat with the same characters within a pass; skipping
// one, going back, or other characters at the same segment end the pass.
const RowsCase kStationNameCases[] = {
    // Segments 0..3 in order, each heard before: the name.
    {"CleanPass",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "% then\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n",
     {"2: pi C201", "9: ps 'RADIO ZU'"}},
    // Some encoders send every segment twice: the second reception confirms the first.
    {"EachSegmentSentTwice",
     "C201 1000 0000 0000  (1A)\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "C201 0003 E0CD 5A55  ZU\n",
     {"2: pi C201", "9: ps 'RADIO ZU'"}},
    // Segment 1 again with other characters: another name has begun.
    {"SameSegmentTwiceWithOtherCharacters",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "C201 0000 E0CD 4142  AB\n"
     "C201 0001 E0CD 4344  CD\n"
     "C201 0002 E0CD 4546  EF\n"
     "C201 0003 E0CD 4748  GH\n"
     "% then\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "C201 0000 E0CD 4142  AB\n"
     "C201 0001 E0CD 4344  CD\n"
     "C201 0001 E0CD 7878  xx\n"
     "C201 0002 E0CD 4546  EF\n"
     "C201 0003 E0CD 4748  GH\n",
     {"2: pi C201", "13: ps 'RADIO ZU'"}},
    // Block C of 0A carries no characters: losing it loses nothing.
    {"BlockCLostIn0A",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "% then\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 ---- 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n",
     {"2: pi C201", "9: ps 'RADIO ZU'"}},
    // Segment 1 again, its characters lost: still the same pass.
    {"LostCharactersOfTheSegmentJustReceived",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "% then\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0001 E0CD ----  (segment 1, characters lost)\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n",
     {"2: pi C201", "10: ps 'RADIO ZU'"}},
    // Segment 1 lost: the segment 1 that follows may already be of another name.
    {"LostCharactersOfTheNextSegmentEndThePass",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "% then\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD ----  (segment 1, characters lost)\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n",
     {"2: pi C201"}},
    // A station alternating "RADIO ZU" and " 89,0 FM": "RADI0 FM" was never sent.
    {"SegmentZeroWithLostCharactersInThePass",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 0000 E0CD 2038   8\n"
     "C201 0001 E0CD 392C  9,\n"
     "C201 0002 E0CD 3020  0\n"
     "C201 0003 E0CD 464D  FM\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "% then\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD ----  (segment 2, characters lost)\n"
     "C201 0000 E0CD ----  (segment 0, characters lost)\n"
     "C201 0002 E0CD 3020  0\n"
     "C201 0003 E0CD 464D  FM\n"
     "C201 0000 E0CD 2038   8\n"
     "C201 0001 E0CD 392C  9,\n"
     "C201 0002 E0CD 3020  0\n"
     "C201 0003 E0CD 464D  FM\n"
     "C201 0000 E0CD 2038   8  (again)\n"
     "C201 0001 E0CD 392C  9,\n"
     "C201 0002 E0CD 3020  0\n"
     "C201 0003 E0CD 464D  FM\n",
     {"2: pi C201", "13: ps 'RADIO ZU'", "23: ps ' 89,0 FM'"}},
    // A segment 0 always begins a pass, with or without its characters.
    {"SegmentZeroWithLostCharactersAfterSegmentZero",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "% then\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0000 E0CD ----  (segment 0, characters lost)\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n",
     {"2: pi C201"}},
    {"SegmentsOutOfOrder",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "% then\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0003 E0CD 5A55  ZU\n",
     {"2: pi C201"}},
    // Segment 3 right after segment 1: the segment 2 kept from "RADIO ZU" must not fill the gap.
    {"SegmentSkippedAheadEndsThePass",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 0000 E0CD 2038   8\n"
     "C201 0001 E0CD 392C  9,\n"
     "C201 0002 E0CD 3020  0\n"
     "C201 0003 E0CD 464D  FM\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "% then\n"
     "C201 0000 E0CD 2038   8\n"
     "C201 0001 E0CD 392C  9,\n"
     "C201 0002 E0CD 3020  0\n"
     "C201 0003 E0CD 464D  FM\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "C201 0000 E0CD 2038   8\n"
     "C201 0000 E0CD 2038   8\n"
     "C201 0001 E0CD 392C  9,\n"
     "C201 0001 E0CD 392C  9,\n"
     "C201 0003 E0CD 464D  FM  (segment 3 before segment 2)\n"
     "C201 0003 E0CD 464D  FM\n"
     "C201 0002 E0CD 3020  0\n"
     "C201 0002 E0CD 3020  0\n",
     {"2: pi C201", "13: ps ' 89,0 FM'", "17: ps 'RADIO ZU'"}},
    // Segment 1 after segment 2: "RA9,0 FM" was never sent.
    {"SegmentGoingBackEndsThePass",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 0000 E0CD 2038   8\n"
     "C201 0001 E0CD 392C  9,\n"
     "C201 0002 E0CD 3020  0\n"
     "C201 0003 E0CD 464D  FM\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "% then\n"
     "C201 0000 E0CD 2038   8\n"
     "C201 0001 E0CD 392C  9,\n"
     "C201 0002 E0CD 3020  0\n"
     "C201 0003 E0CD 464D  FM\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0001 E0CD 392C  9,  (segment 1 after segment 2)\n"
     "C201 0002 E0CD 3020  0\n"
     "C201 0003 E0CD 464D  FM\n",
     {"2: pi C201", "13: ps ' 89,0 FM'", "17: ps 'RADIO ZU'"}},
    // Three unknown groups cannot hide a pass of four segments.
    {"ThreeGroupsWithBlockBLostKeepThePass",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "% then\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 ---- E0CD 5858  (block B lost)\n"
     "C201 ---- E0CD 5858  (block B lost)\n"
     "C201 ---- E0CD 5858  (block B lost)\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n",
     {"2: pi C201", "12: ps 'RADIO ZU'"}},
    // Four can: segments 2 and 3 may belong to another pass.
    {"FourGroupsWithBlockBLostEndThePass",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "C201 0000 E0CD 2038   8\n"
     "C201 0001 E0CD 392C  9,\n"
     "C201 0002 E0CD 3020  0\n"
     "C201 0003 E0CD 464D  FM\n"
     "% then\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 ---- E0CD 5858  (block B lost)\n"
     "C201 ---- E0CD 5858  (block B lost)\n"
     "C201 ---- E0CD 5858  (block B lost)\n"
     "C201 ---- E0CD 5858  (block B lost)\n"
     "C201 0002 E0CD 3020  0\n"
     "C201 0003 E0CD 464D  FM\n",
     {"2: pi C201"}},
    // Unknown groups count towards the bound with other groups between them.
    {"LostBlocksBAcrossOtherGroupsAddUp",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "C201 0000 E0CD 2038   8\n"
     "C201 0001 E0CD 392C  9,\n"
     "C201 0002 E0CD 3020  0\n"
     "C201 0003 E0CD 464D  FM\n"
     "% then\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 ---- E0CD 5858  (block B lost)\n"
     "C201 1000 0000 0000  (1A)\n"
     "C201 ---- E0CD 5858  (block B lost)\n"
     "C201 ---- E0CD 5858  (block B lost)\n"
     "C201 1000 0000 0000  (1A)\n"
     "C201 ---- E0CD 5858  (block B lost)\n"
     "C201 0002 E0CD 3020  0\n"
     "C201 0003 E0CD 464D  FM\n",
     {"2: pi C201"}},
    // A group of another PI may be one of the station's, damaged: it counts as unknown.
    {"StrayGroupOfAnotherPiCountsAsUnknown",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "C201 0000 E0CD 2038   8\n"
     "C201 0001 E0CD 392C  9,\n"
     "C201 0002 E0CD 3020  0\n"
     "C201 0003 E0CD 464D  FM\n"
     "% then\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 ---- E0CD 5858  (block B lost)\n"
     "C201 ---- E0CD 5858  (block B lost)\n"
     "C201 ---- E0CD 5858  (block B lost)\n"
     "D3C2 0000 E0CD 4F54  OT\n"
     "C201 0002 E0CD 3020  0\n"
     "C201 0003 E0CD 464D  FM\n",
     {"2: pi C201"}},
    // One bit error in a name already shown: "RADIO ZT" was sent only once.
    {"FlippedCharacterInANameIsNeverShown",
     "C201 1000 0000 0000  (1A)\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A54  ZT  (a bit error)\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n",
     {"2: pi C201", "9: ps 'RADIO ZU'"}},
    // One bit error in the first pass after tuning: the name waits for the good characters twice.
    {"FlippedCharacterInTheFirstPass",
     "C201 1000 0000 0000  (1A)\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4448  DH  (a bit error)\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n",
     {"2: pi C201", "13: ps 'RADIO ZU'"}},
    // A bit error between two good receptions of a segment does not hold the name back a pass.
    {"FlippedCharacterBetweenTwoGoodOnesHoldsNothingBack",
     "C201 1000 0000 0000  (1A)\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "C201 0000 E0CD 2038   8\n"
     "C201 0001 E0CD 392C  9,\n"
     "C201 0002 E0CD 3020  0\n"
     "C201 0003 E0CD 464D  FM\n"
     "C201 0000 E0CD 2038   8\n"
     "C201 0001 E0CD 392D  9-  (a bit error)\n"
     "C201 0002 E0CD 3020  0\n"
     "C201 0003 E0CD 464D  FM\n"
     "C201 0000 E0CD 2038   8\n"
     "C201 0001 E0CD 392C  9,\n"
     "C201 0002 E0CD 3020  0\n"
     "C201 0003 E0CD 464D  FM\n",
     {"2: pi C201", "9: ps 'RADIO ZU'", "21: ps ' 89,0 FM'"}},
    // A bit error makes the other name's segment at that address ("  " into "0 "), after another start: "HITS0   " was never sent.
    {"BitErrorMakingTheOtherNamesSegmentAfterAnotherStart",
     "C201 1000 0000 0000  (1A)\n"
     "C201 0000 E0CD 4849  HI\n"
     "C201 0001 E0CD 5453  TS\n"
     "C201 0002 E0CD 2020\n"
     "C201 0003 E0CD 2020\n"
     "C201 0000 E0CD 2038   8\n"
     "C201 0001 E0CD 392C  9,\n"
     "C201 0002 E0CD 3020  0\n"
     "C201 0003 E0CD 464D  FM\n"
     "C201 0000 E0CD 4849  HI\n"
     "C201 0001 E0CD 5453  TS\n"
     "C201 0002 E0CD 2020\n"
     "C201 0003 E0CD 2020\n"
     "C201 0000 E0CD 2038   8\n"
     "C201 0001 E0CD 392C  9,\n"
     "C201 0002 E0CD 3020  0\n"
     "C201 0003 E0CD 464D  FM\n"
     "C201 0000 E0CD 4849  HI\n"
     "C201 0001 E0CD 5453  TS\n"
     "C201 0002 E0CD 3020  0   (a bit error: a space became \"0\")\n"
     "C201 0003 E0CD 2020\n"
     "C201 0000 E0CD 4849  HI\n"
     "C201 0001 E0CD 5453  TS\n"
     "C201 0002 E0CD 2020\n"
     "C201 0003 E0CD 2020\n",
     {"2: pi C201", "13: ps 'HITS    '", "17: ps ' 89,0 FM'", "25: ps 'HITS    '"}},
    // A name scrolling a character a step, each segment sent twice in a row: every step shows.
    {"ScrollingNameEachSegmentSentTwiceInARow",
     "C201 1000 0000 0000  (1A)\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "C201 0000 E0CD 4144  AD\n"
     "C201 0000 E0CD 4144  AD\n"
     "C201 0001 E0CD 494F  IO\n"
     "C201 0001 E0CD 494F  IO\n"
     "C201 0002 E0CD 205A   Z\n"
     "C201 0002 E0CD 205A   Z\n"
     "C201 0003 E0CD 5520  U\n"
     "C201 0003 E0CD 5520  U\n"
     "C201 0000 E0CD 4449  DI\n"
     "C201 0000 E0CD 4449  DI\n"
     "C201 0001 E0CD 4F20  O\n"
     "C201 0001 E0CD 4F20  O\n"
     "C201 0002 E0CD 5A55  ZU\n"
     "C201 0002 E0CD 5A55  ZU\n"
     "C201 0003 E0CD 2038   8\n"
     "C201 0003 E0CD 2038   8\n"
     "C201 0000 E0CD 494F  IO\n"
     "C201 0000 E0CD 494F  IO\n"
     "C201 0001 E0CD 205A   Z\n"
     "C201 0001 E0CD 205A   Z\n"
     "C201 0002 E0CD 5520  U\n"
     "C201 0002 E0CD 5520  U\n"
     "C201 0003 E0CD 3839  89\n"
     "C201 0003 E0CD 3839  89\n",
     {"2: pi C201", "9: ps 'RADIO ZU'", "17: ps 'ADIO ZU '", "25: ps 'DIO ZU 8'", "33: ps 'IO ZU 89'"}},
    // The same scroll in two passes a step: every step shows at its second pass.
    {"ScrollingNameInTwoPassesAStep",
     "C201 1000 0000 0000  (1A)\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "C201 0000 E0CD 4144  AD\n"
     "C201 0001 E0CD 494F  IO\n"
     "C201 0002 E0CD 205A   Z\n"
     "C201 0003 E0CD 5520  U\n"
     "C201 0000 E0CD 4144  AD\n"
     "C201 0001 E0CD 494F  IO\n"
     "C201 0002 E0CD 205A   Z\n"
     "C201 0003 E0CD 5520  U\n"
     "C201 0000 E0CD 4449  DI\n"
     "C201 0001 E0CD 4F20  O\n"
     "C201 0002 E0CD 5A55  ZU\n"
     "C201 0003 E0CD 2038   8\n"
     "C201 0000 E0CD 4449  DI\n"
     "C201 0001 E0CD 4F20  O\n"
     "C201 0002 E0CD 5A55  ZU\n"
     "C201 0003 E0CD 2038   8\n"
     "C201 0000 E0CD 494F  IO\n"
     "C201 0001 E0CD 205A   Z\n"
     "C201 0002 E0CD 5520  U\n"
     "C201 0003 E0CD 3839  89\n"
     "C201 0000 E0CD 494F  IO\n"
     "C201 0001 E0CD 205A   Z\n"
     "C201 0002 E0CD 5520  U\n"
     "C201 0003 E0CD 3839  89\n",
     {"2: pi C201", "9: ps 'RADIO ZU'", "17: ps 'ADIO ZU '", "25: ps 'DIO ZU 8'", "33: ps 'IO ZU 89'"}},
};

// In 2A the last four bits of block B are the segment and the bit above them is the flag: 2012 is
// segment 2 under the other flag than 2002. Blocks C and D carry four characters, so sixteen
// segments make 64. A text is complete at a carriage return, at full length, or, with neither,
// once the same clean run has come twice and a segment 0 closes it. Holes are filled from another
// pass of the same text: in DamagedSegmentFilledFromTheNextPass segment 2 comes from row 14 and
// segment 3 from row 10.
const RowsCase kRadioTextCases[] = {
    {"EndedByACarriageReturn",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 2000 4865 6C6C  Hell\n"
     "C201 2001 6F20 776F  o wo\n"
     "C201 2002 726C 640D  rld\\r\n"
     "% then\n"
     "C201 2000 4865 6C6C  Hell\n"
     "C201 2001 6F20 776F  o wo\n"
     "C201 2002 726C 640D  rld\\r\n",
     {"2: pi C201", "7: rt 'Hello world'"}},
    // 64 characters without a carriage return.
    {"FilledToItsFullLength",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 2000 4865 6C6C  Hell\n"
     "C201 2001 6F20 776F  o wo\n"
     "C201 2002 726C 6420  rld\n"
     "C201 2003 2020 2020\n"
     "C201 2004 2020 2020\n"
     "C201 2005 2020 2020\n"
     "C201 2006 2020 2020\n"
     "C201 2007 2020 2020\n"
     "C201 2008 2020 2020\n"
     "C201 2009 2020 2020\n"
     "C201 200A 2020 2020\n"
     "C201 200B 2020 2020\n"
     "C201 200C 2020 2020\n"
     "C201 200D 2020 2020\n"
     "C201 200E 2020 2020\n"
     "C201 200F 2020 2020\n"
     "% then\n"
     "C201 2000 4865 6C6C  Hell\n"
     "C201 2001 6F20 776F  o wo\n"
     "C201 2002 726C 6420  rld\n"
     "C201 2003 2020 2020\n"
     "C201 2004 2020 2020\n"
     "C201 2005 2020 2020\n"
     "C201 2006 2020 2020\n"
     "C201 2007 2020 2020\n"
     "C201 2008 2020 2020\n"
     "C201 2009 2020 2020\n"
     "C201 200A 2020 2020\n"
     "C201 200B 2020 2020\n"
     "C201 200C 2020 2020\n"
     "C201 200D 2020 2020\n"
     "C201 200E 2020 2020\n"
     "C201 200F 2020 2020\n",
     {"2: pi C201", "33: rt 'Hello world'"}},
    // Segments 0..3 and segment 0 again: the text may only have lost its segment 4.
    {"UnterminatedShortTextSeenOnce",
     "C201 1000 0000 0000  (1A)\n"
     "C201 2000 506F 7765  Powe\n"
     "C201 2001 7220 4869  r Hi\n"
     "C201 2002 7420 5261  t Ra\n"
     "C201 2003 6469 6F20  dio\n"
     "C201 2000 506F 7765  Powe\n",
     {"2: pi C201"}},
    // The same clean run twice, closed by segment 0 under the same flag.
    {"UnterminatedShortTextSeenTwice",
     "C201 1000 0000 0000  (1A)\n"
     "C201 2000 506F 7765  Powe\n"
     "C201 2001 7220 4869  r Hi\n"
     "C201 2002 7420 5261  t Ra\n"
     "C201 2003 6469 6F20  dio\n"
     "C201 2000 506F 7765  Powe\n"
     "C201 2001 7220 4869  r Hi\n"
     "C201 2002 7420 5261  t Ra\n"
     "C201 2003 6469 6F20  dio\n"
     "C201 2000 506F 7765  Powe\n",
     {"2: pi C201", "10: rt 'Power Hit Radio'"}},
    // A broken run between two clean ones does not matter.
    {"UnterminatedRunsApartStillCount",
     "C201 1000 0000 0000  (1A)\n"
     "C201 2000 506F 7765  Powe\n"
     "C201 2001 7220 4869  r Hi\n"
     "C201 2002 7420 5261  t Ra\n"
     "C201 2003 6469 6F20  dio\n"
     "C201 2000 506F 7765  Powe\n"
     "C201 2001 7220 4869  r Hi\n"
     "C201 2002 ---- 5261  (characters lost)\n"
     "C201 1000 0000 0000  (1A)\n"
     "C201 2003 6469 6F20  dio\n"
     "C201 2000 506F 7765  Powe\n"
     "C201 2001 7220 4869  r Hi\n"
     "C201 2002 7420 5261  t Ra\n"
     "C201 2003 6469 6F20  dio\n"
     "C201 2000 506F 7765  Powe\n",
     {"2: pi C201", "15: rt 'Power Hit Radio'"}},
    // The unknown group inside the run was no segment of the text: segment 2 came next.
    {"UnterminatedRunWithALostGroupInsideIsClean",
     "C201 1000 0000 0000  (1A)\n"
     "C201 2000 506F 7765  Powe\n"
     "C201 2001 7220 4869  r Hi\n"
     "C201 2002 7420 5261  t Ra\n"
     "C201 2003 6469 6F20  dio\n"
     "C201 2000 506F 7765  Powe\n"
     "C201 2001 7220 4869  r Hi\n"
     "C201 ---- E0CD 5858  (block B lost)\n"
     "C201 2002 7420 5261  t Ra\n"
     "C201 ---- E0CD 5858  (block B lost)\n"
     "C201 2003 6469 6F20  dio\n"
     "C201 2000 506F 7765  Powe\n",
     {"2: pi C201", "12: rt 'Power Hit Radio'"}},
    // Three unknown groups after segment 2 may have been another text's 0..2: its segment 3 does not go on the run.
    {"UnterminatedRunAfterAsManyLostGroupsAsCouldHideAnotherText",
     "C201 1000 0000 0000  (1A)\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 686F   Sho\n"
     "C201 2002 7574 2020  ut\n"
     "C201 2000 5261 6469  Radi\n"
     "C201 2001 6F20 5A55  o ZU\n"
     "C201 2002 2038 392C   89,\n"
     "C201 2003 3020 2020  0\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 686F   Sho\n"
     "C201 2002 7574 2020  ut\n"
     "C201 ---- E0CD 5858  (block B lost: Radi)\n"
     "C201 ---- E0CD 5858  (block B lost: o ZU)\n"
     "C201 ---- E0CD 5858  (block B lost:  89,)\n"
     "C201 2003 3020 2020  0\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 686F   Sho\n"
     "C201 2002 7574 2020  ut\n"
     "C201 ---- E0CD 5858  (block B lost: Radi)\n"
     "C201 ---- E0CD 5858  (block B lost: o ZU)\n"
     "C201 ---- E0CD 5858  (block B lost:  89,)\n"
     "C201 2003 3020 2020  0\n"
     "C201 2000 4E6F 773A  Now:\n",
     {"2: pi C201"}},
    // The unknown group before segment 0 may have been segment 4.
    {"UnterminatedRunEndingInALostGroupIsNotClean",
     "C201 1000 0000 0000  (1A)\n"
     "C201 2000 506F 7765  Powe\n"
     "C201 2001 7220 4869  r Hi\n"
     "C201 2002 7420 5261  t Ra\n"
     "C201 2003 6469 6F20  dio\n"
     "C201 2000 506F 7765  Powe\n"
     "C201 2001 7220 4869  r Hi\n"
     "C201 2002 7420 5261  t Ra\n"
     "C201 2003 6469 6F20  dio\n"
     "C201 ---- E0CD 5858  (block B lost)\n"
     "C201 2000 506F 7765  Powe\n",
     {"2: pi C201"}},
    {"UnterminatedRunWithADamagedSegment",
     "C201 1000 0000 0000  (1A)\n"
     "C201 2000 506F 7765  Powe\n"
     "C201 2001 7220 4869  r Hi\n"
     "C201 2002 7420 5261  t Ra\n"
     "C201 2003 6469 6F20  dio\n"
     "C201 2000 506F 7765  Powe\n"
     "C201 2001 7220 4869  r Hi\n"
     "C201 2002 7420 ----  (characters lost)\n"
     "C201 2003 6469 6F20  dio\n"
     "C201 2000 506F 7765  Powe\n",
     {"2: pi C201"}},
    {"UnterminatedRunsOfDifferentLength",
     "C201 1000 0000 0000  (1A)\n"
     "C201 2000 506F 7765  Powe\n"
     "C201 2001 7220 4869  r Hi\n"
     "C201 2002 7420 5261  t Ra\n"
     "C201 2003 6469 6F20  dio\n"
     "C201 2000 506F 7765  Powe\n"
     "C201 2001 7220 4869  r Hi\n"
     "C201 2002 7420 5261  t Ra\n"
     "C201 2000 506F 7765  Powe\n",
     {"2: pi C201"}},
    // Segment 0 comes back under the other flag: a new text, and the end of this one's second clean run.
    {"UnterminatedTextWithTheFlagAboutToChange",
     "C201 1000 0000 0000  (1A)\n"
     "C201 2000 506F 7765  Powe\n"
     "C201 2001 7220 4869  r Hi\n"
     "C201 2002 7420 5261  t Ra\n"
     "C201 2003 6469 6F20  dio\n"
     "C201 2000 506F 7765  Powe\n"
     "C201 2001 7220 4869  r Hi\n"
     "C201 2002 7420 5261  t Ra\n"
     "C201 2003 6469 6F20  dio\n"
     "C201 2010 4E65 7874  Next\n",
     {"2: pi C201", "10: rt 'Power Hit Radio'"}},
    // One run, then the other flag: the run came once, and the new text's segment 0 begins no pass of it.
    {"UnterminatedRunSeenOnceBeforeTheFlagChanges",
     "C201 1000 0000 0000  (1A)\n"
     "C201 2000 506F 7765  Powe\n"
     "C201 2001 7220 4869  r Hi\n"
     "C201 2002 7420 5261  t Ra\n"
     "C201 2003 6469 6F20  dio\n"
     "C201 2010 4E65 7874  Next\n"
     "C201 2011 7220 4869  r Hi\n"
     "C201 2012 7420 5261  t Ra\n"
     "C201 2013 6469 6F20  dio\n"
     "C201 2010 4E65 7874  Next\n",
     {"2: pi C201"}},
    // The same run under one flag and then the other: whatever the flag did, it came twice.
    {"UnterminatedTextResentUnderTheOtherFlag",
     "C201 1000 0000 0000  (1A)\n"
     "C201 2000 506F 7765  Powe\n"
     "C201 2001 7220 4869  r Hi\n"
     "C201 2002 7420 5261  t Ra\n"
     "C201 2003 6469 6F20  dio\n"
     "C201 2010 506F 7765  Powe  (the other flag)\n"
     "C201 2011 7220 4869  r Hi\n"
     "C201 2012 7420 5261  t Ra\n"
     "C201 2013 6469 6F20  dio\n"
     "C201 2000 4E65 7874  Next  (the first flag again)\n",
     {"2: pi C201", "10: rt 'Power Hit Radio'"}},
    // Two passes a turn under alternating flags: the second run ends at the change of the flag.
    {"UnterminatedTextTwoPassesUnderAlternatingFlags",
     "C201 1000 0000 0000  (1A)\n"
     "C201 2000 506F 7765  Powe\n"
     "C201 2001 7220 4869  r Hi\n"
     "C201 2002 7420 5261  t Ra\n"
     "C201 2003 6469 6F20  dio\n"
     "C201 2000 506F 7765  Powe\n"
     "C201 2001 7220 4869  r Hi\n"
     "C201 2002 7420 5261  t Ra\n"
     "C201 2003 6469 6F20  dio\n"
     "C201 2010 4E65 7874  Next\n"
     "C201 2011 3A20 5361  : Sa\n"
     "C201 2012 696C 2020  il\n"
     "C201 2010 4E65 7874  Next\n"
     "C201 2011 3A20 5361  : Sa\n"
     "C201 2012 696C 2020  il\n"
     "C201 2000 506F 7765  Powe\n",
     {"2: pi C201", "10: rt 'Power Hit Radio'", "16: rt 'Next: Sail'"}},
    // A group of unknown type right before the change of the flag may have been segment 4.
    {"UnterminatedRunEndingInALostGroupBeforeTheFlagChanges",
     "C201 1000 0000 0000  (1A)\n"
     "C201 2000 506F 7765  Powe\n"
     "C201 2001 7220 4869  r Hi\n"
     "C201 2002 7420 5261  t Ra\n"
     "C201 2003 6469 6F20  dio\n"
     "C201 2000 506F 7765  Powe\n"
     "C201 2001 7220 4869  r Hi\n"
     "C201 2002 7420 5261  t Ra\n"
     "C201 2003 6469 6F20  dio\n"
     "C201 ---- E0CD 5858  (block B lost)\n"
     "C201 2010 4E65 7874  Next\n",
     {"2: pi C201"}},
    // The flag flips at segment 2: the old text goes, the new one needs a pass from segment 0.
    {"FlagChangeInTheMiddleOfAText",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 2000 4669 7273  Firs\n"
     "C201 2001 7420 7465  t te\n"
     "C201 2002 7874 0D20  xt\\r\n"
     "C201 2010 5365 636F  Seco\n"
     "C201 2011 6E64 2074  nd t\n"
     "C201 2012 6578 740D  ext\\r\n"
     "% then\n"
     "C201 2000 4669 7273  Firs\n"
     "C201 2001 7420 7465  t te\n"
     "C201 2002 7874 0D20  xt\\r\n"
     "C201 2000 5365 636F  Seco\n"
     "C201 2001 6E64 2074  nd t\n"
     "C201 2012 6578 740D  ext\\r\n"
     "C201 2010 5365 636F  Seco\n"
     "C201 2011 6E64 2074  nd t\n"
     "C201 2012 6578 740D  ext\\r\n",
     {"2: pi C201", "10: rt 'First text'", "13: no rt", "16: rt 'Second text'"}},
    // Both passes damaged; the padding lost in the first is filled from the second.
    {"LostPaddingSegmentFilledByTheNextPass",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 2000 4865 6C6C  Hell\n"
     "C201 2001 6F20 776F  o wo\n"
     "C201 2002 726C 6420  rld\n"
     "C201 2003 2020 2020\n"
     "C201 2004 2020 2020\n"
     "C201 2005 2020 2020\n"
     "C201 2006 2020 2020\n"
     "C201 2007 2020 2020\n"
     "C201 2008 2020 2020\n"
     "C201 2009 2020 2020\n"
     "C201 200A 2020 2020\n"
     "C201 200B 2020 2020\n"
     "C201 200C 2020 2020\n"
     "C201 200D 2020 2020\n"
     "C201 200E 2020 2020\n"
     "C201 200F 2020 2020\n"
     "% then\n"
     "C201 2000 4865 6C6C  Hell\n"
     "C201 2001 6F20 776F  o wo\n"
     "C201 2002 726C 6420  rld\n"
     "C201 2003 2020 2020\n"
     "C201 2004 2020 2020\n"
     "C201 2005 2020 2020\n"
     "C201 2006 2020 2020\n"
     "C201 2007 2020 2020\n"
     "C201 2008 2020 2020\n"
     "C201 2009 2020 2020\n"
     "C201 200A 2020 2020\n"
     "C201 200B 2020 2020\n"
     "C201 200C 2020 ----  (characters lost)\n"
     "C201 200D 2020 2020\n"
     "C201 200E 2020 2020\n"
     "C201 200F 2020 2020\n"
     "C201 2000 4865 6C6C  Hell\n"
     "C201 2001 6F20 776F  o wo\n"
     "C201 2002 726C 6420  rld\n"
     "C201 2003 ---- 2020  (characters lost)\n"
     "C201 2004 2020 2020\n"
     "C201 2005 2020 2020\n"
     "C201 2006 2020 2020\n"
     "C201 2007 2020 2020\n"
     "C201 2008 2020 2020\n"
     "C201 2009 2020 2020\n"
     "C201 200A 2020 2020\n"
     "C201 200B 2020 2020\n"
     "C201 200C 2020 2020\n"
     "C201 200D 2020 2020\n"
     "C201 200E 2020 2020\n"
     "C201 200F 2020 2020\n",
     {"2: pi C201", "49: rt 'Hello world'"}},
    // Segment 2 lost in the first pass, segment 3 in the second.
    {"DamagedSegmentFilledFromTheNextPass",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 6F6E   Son\n"
     "C201 2002 6720 4120  g A\n"
     "C201 2003 6279 2042  by B\n"
     "C201 2004 616E 640D  and\\r\n"
     "% then\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 6F6E   Son\n"
     "C201 2002 ---- 4120  (characters lost)\n"
     "C201 2003 6279 2042  by B\n"
     "C201 2004 616E 640D  and\\r\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 6F6E   Son\n"
     "C201 2002 6720 4120  g A\n"
     "C201 2003 ---- 2042  (characters lost)\n"
     "C201 2004 616E 640D  and\\r\n",
     {"2: pi C201", "16: rt 'Now: Song A by Band'"}},
    // Another text under the same flag, damaged elsewhere: "Now: Song B by Band" was never sent.
    {"DisagreeingPassIsNotMixedIn",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 6F6E   Son\n"
     "C201 2002 6720 4120  g A\n"
     "C201 2003 6279 2042  by B\n"
     "C201 2004 616E 640D  and\\r\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 6F6E   Son\n"
     "C201 2002 6720 4220  g B\n"
     "C201 2003 6279 2042  by B\n"
     "C201 2004 6F6E 640D  ond\\r\n"
     "% then\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 6F6E   Son\n"
     "C201 2002 ---- 4120  (characters lost)\n"
     "C201 2003 6279 2042  by B\n"
     "C201 2004 616E 640D  and\\r\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 6F6E   Son\n"
     "C201 2002 6720 4220  g B\n"
     "C201 2003 6279 2042  by B\n"
     "C201 2004 6F6E ----  (characters lost)\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 6F6E   Son\n"
     "C201 2002 6720 4220  g B\n"
     "C201 2003 6279 2042  by B\n"
     "C201 2004 6F6E 640D  ond\\r\n",
     {"2: pi C201", "26: rt 'Now: Song B by Bond'"}},
    // A station that never toggles: its new text replaces the old one whole.
    {"TextChangedWithoutTheFlag",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2001 696E 6720  ing\n"
     "C201 2002 7368 6F77  show\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 5472 6166  Traf\n"
     "C201 2001 6669 6320  fic\n"
     "C201 2002 6E65 7773  news\n"
     "C201 2003 0D20 2020  \\r\n"
     "% then\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2001 696E 6720  ing\n"
     "C201 2002 7368 6F77  show\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 5472 6166  Traf\n"
     "C201 2001 6669 6320  fic\n"
     "C201 2002 6E65 7773  news\n"
     "C201 2003 0D20 2020  \\r\n",
     {"2: pi C201", "13: rt 'Morning show'", "17: rt 'Traffic news'"}},
    // Three unknown groups after segment 1 may hide a pass: "Morning news" was never sent.
    {"LongLossInTheMiddleOfATextEndsThePass",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2001 696E 6720  ing\n"
     "C201 2002 7368 6F77  show\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 5472 6166  Traf\n"
     "C201 2001 6669 6320  fic\n"
     "C201 2002 6E65 7773  news\n"
     "C201 2003 0D20 2020  \\r\n"
     "% then\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2001 696E 6720  ing\n"
     "C201 ---- E0CD 5858  (block B lost)\n"
     "C201 ---- E0CD 5858  (block B lost)\n"
     "C201 ---- E0CD 5858  (block B lost)\n"
     "C201 2002 6E65 7773  news\n"
     "C201 2003 0D20 2020  \\r\n",
     {"2: pi C201"}},
    // The lost group may have been segment 0 of a new text: "Mornfic news" was never sent.
    {"HiddenSegmentZeroOfATextUnderTheSameFlag",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2001 696E 6720  ing\n"
     "C201 2002 7368 6F77  show\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 5472 6166  Traf\n"
     "C201 2001 6669 6320  fic\n"
     "C201 2002 6E65 7773  news\n"
     "C201 2003 0D20 2020  \\r\n"
     "% then\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2001 696E 6720  ing\n"
     "C201 2002 7368 6F77  show\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 ---- E0CD 5858  (block B lost)\n"
     "C201 2001 6669 6320  fic\n"
     "C201 2002 6E65 7773  news\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 5472 6166  Traf\n"
     "C201 2001 6669 6320  fic\n"
     "C201 2002 6E65 7773  news\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 5472 6166  Traf  (again)\n"
     "C201 2001 6669 6320  fic\n"
     "C201 2002 6E65 7773  news\n"
     "C201 2003 0D20 2020  \\r\n",
     {"2: pi C201", "13: rt 'Morning show'", "22: rt 'Traffic news'"}},
    // A damaged segment 0 may be a new text's, not a repeat: "Mornfic news" was never sent.
    {"DamagedSegmentZeroAfterSegmentZeroBeginsAPass",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2001 696E 6720  ing\n"
     "C201 2002 7368 6F77  show\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 5472 6166  Traf\n"
     "C201 2001 6669 6320  fic\n"
     "C201 2002 6E65 7773  news\n"
     "C201 2003 0D20 2020  \\r\n"
     "% then\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2001 696E 6720  ing\n"
     "C201 2002 7368 6F77  show\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2000 ---- 6166  (characters lost)\n"
     "C201 2001 6669 6320  fic\n"
     "C201 2002 6E65 7773  news\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 5472 6166  Traf\n"
     "C201 2001 6669 6320  fic\n"
     "C201 2002 6E65 7773  news\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 5472 6166  Traf  (again)\n"
     "C201 2001 6669 6320  fic\n"
     "C201 2002 6E65 7773  news\n"
     "C201 2003 0D20 2020  \\r\n",
     {"2: pi C201", "13: rt 'Morning show'", "22: rt 'Traffic news'"}},
    // 2B carries the PI in block C and its characters in block D.
    {"VersionBWithBlockCLost",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 2800 C201 5368  Sh\n"
     "C201 2801 C201 6F72  or\n"
     "C201 2802 C201 7420  t\n"
     "C201 2803 C201 7465  te\n"
     "C201 2804 C201 7874  xt\n"
     "C201 2805 C201 0D20  \\r\n"
     "% then\n"
     "C201 2800 ---- 5368  Sh\n"
     "C201 2801 ---- 6F72  or\n"
     "C201 2802 ---- 7420  t\n"
     "C201 2803 ---- 7465  te\n"
     "C201 2804 ---- 7874  xt\n"
     "C201 2805 ---- 0D20  \\r\n",
     {"2: pi C201", "13: rt 'Short text'"}},
    // One bit error in a text already shown: "Morning shou" was sent only once.
    {"FlippedCharacterInATextIsNeverShown",
     "C201 1000 0000 0000  (1A)\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2001 696E 6720  ing\n"
     "C201 2002 7368 6F77  show\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2001 696E 6720  ing\n"
     "C201 2002 7368 6F77  show\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2001 696E 6720  ing\n"
     "C201 2002 7368 6F75  shou  (a bit error)\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2001 696E 6720  ing\n"
     "C201 2002 7368 6F77  show\n"
     "C201 2003 0D20 2020  \\r\n",
     {"2: pi C201", "9: rt 'Morning show'"}},
    // One bit error in the first pass after tuning: the text waits for the good characters twice.
    {"FlippedCharacterInTheFirstTextPass",
     "C201 1000 0000 0000  (1A)\n"
     "C201 2000 4C6F 726E  Lorn  (a bit error)\n"
     "C201 2001 696E 6720  ing\n"
     "C201 2002 7368 6F77  show\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2001 696E 6720  ing\n"
     "C201 2002 7368 6F77  show\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2001 696E 6720  ing\n"
     "C201 2002 7368 6F77  show\n"
     "C201 2003 0D20 2020  \\r\n",
     {"2: pi C201", "13: rt 'Morning show'"}},
    // A new text under the same flag shows at its second pass, when its segments have arrived before.
    {"TextChangedWithoutTheFlagShowsAtItsSecondPass",
     "C201 1000 0000 0000  (1A)\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2001 696E 6720  ing\n"
     "C201 2002 7368 6F77  show\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2001 696E 6720  ing\n"
     "C201 2002 7368 6F77  show\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 5472 6166  Traf\n"
     "C201 2001 6669 6320  fic\n"
     "C201 2002 6E65 7773  news\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 5472 6166  Traf\n"
     "C201 2001 6669 6320  fic\n"
     "C201 2002 6E65 7773  news\n"
     "C201 2003 0D20 2020  \\r\n",
     {"2: pi C201", "9: rt 'Morning show'", "17: rt 'Traffic news'"}},
    // A bit error in the second pass of a new text under the same flag: "Traffic nevs" was sent only once.
    {"FlippedCharacterInAChangedText",
     "C201 1000 0000 0000  (1A)\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2001 696E 6720  ing\n"
     "C201 2002 7368 6F77  show\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2001 696E 6720  ing\n"
     "C201 2002 7368 6F77  show\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 5472 6166  Traf\n"
     "C201 2001 6669 6320  fic\n"
     "C201 2002 6E65 7773  news\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 5472 6166  Traf\n"
     "C201 2001 6669 6320  fic\n"
     "C201 2002 6E65 7673  nevs  (a bit error)\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 5472 6166  Traf\n"
     "C201 2001 6669 6320  fic\n"
     "C201 2002 6E65 7773  news\n"
     "C201 2003 0D20 2020  \\r\n",
     {"2: pi C201", "9: rt 'Morning show'", "21: rt 'Traffic news'"}},
    // Some encoders send every segment twice: the second reception confirms the first.
    {"TextSegmentsSentTwiceInARow",
     "C201 1000 0000 0000  (1A)\n"
     "C201 2000 4865 6C6C  Hell\n"
     "C201 2000 4865 6C6C  Hell\n"
     "C201 2001 6F20 776F  o wo\n"
     "C201 2001 6F20 776F  o wo\n"
     "C201 2002 726C 640D  rld\\r\n"
     "C201 2002 726C 640D  rld\\r\n",
     {"2: pi C201", "7: rt 'Hello world'"}},
    // Four texts in turn under one flag, each for one pass: each shows in the second turn, once its segments have come back after the other texts'.
    {"RotationOfFourTextsUnderOneFlag",
     "C201 1000 0000 0000  (1A)\n"
     "% turn 1\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 686F   Sho\n"
     "C201 2002 7574 0D20  ut\\r\n"
     "C201 2000 4E65 7874  Next\n"
     "C201 2001 3A20 5361  : Sa\n"
     "C201 2002 696C 0D20  il\\r\n"
     "C201 2000 5261 6469  Radi\n"
     "C201 2001 6F20 5A55  o ZU\n"
     "C201 2002 0D20 2020  \\r\n"
     "C201 2000 4E65 7773  News\n"
     "C201 2001 2030 373A   07:\n"
     "C201 2002 3330 0D20  30\\r\n"
     "% turn 2\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 686F   Sho\n"
     "C201 2002 7574 0D20  ut\\r\n"
     "C201 2000 4E65 7874  Next\n"
     "C201 2001 3A20 5361  : Sa\n"
     "C201 2002 696C 0D20  il\\r\n"
     "C201 2000 5261 6469  Radi\n"
     "C201 2001 6F20 5A55  o ZU\n"
     "C201 2002 0D20 2020  \\r\n"
     "C201 2000 4E65 7773  News\n"
     "C201 2001 2030 373A   07:\n"
     "C201 2002 3330 0D20  30\\r\n",
     {"2: pi C201", "16: rt 'Now: Shout'", "19: rt 'Next: Sail'", "22: rt 'Radio ZU'", "25: rt 'News 07:30'"}},
    // The same with the flag changing at each text.
    {"RotationOfFourTextsUnderAlternatingFlags",
     "C201 1000 0000 0000  (1A)\n"
     "% turn 1\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 686F   Sho\n"
     "C201 2002 7574 0D20  ut\\r\n"
     "C201 2010 4E65 7874  Next\n"
     "C201 2011 3A20 5361  : Sa\n"
     "C201 2012 696C 0D20  il\\r\n"
     "C201 2000 5261 6469  Radi\n"
     "C201 2001 6F20 5A55  o ZU\n"
     "C201 2002 0D20 2020  \\r\n"
     "C201 2010 4E65 7773  News\n"
     "C201 2011 2030 373A   07:\n"
     "C201 2012 3330 0D20  30\\r\n"
     "% turn 2\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 686F   Sho\n"
     "C201 2002 7574 0D20  ut\\r\n"
     "C201 2010 4E65 7874  Next\n"
     "C201 2011 3A20 5361  : Sa\n"
     "C201 2012 696C 0D20  il\\r\n"
     "C201 2000 5261 6469  Radi\n"
     "C201 2001 6F20 5A55  o ZU\n"
     "C201 2002 0D20 2020  \\r\n"
     "C201 2010 4E65 7773  News\n"
     "C201 2011 2030 373A   07:\n"
     "C201 2012 3330 0D20  30\\r\n",
     {"2: pi C201", "16: rt 'Now: Shout'", "17: no rt", "19: rt 'Next: Sail'", "20: no rt", "22: rt 'Radio ZU'",
      "23: no rt", "25: rt 'News 07:30'"}},
    // Each text for a pass and a part: the segments its part does not repeat count from the turn before.
    {"RotationWithEachTextsSecondPassCutShort",
     "C201 1000 0000 0000  (1A)\n"
     "% turn 1\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 686F   Sho\n"
     "C201 2002 7574 0D20  ut\\r\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 686F   Sho\n"
     "C201 2010 4E65 7874  Next\n"
     "C201 2011 3A20 5361  : Sa\n"
     "C201 2012 696C 0D20  il\\r\n"
     "C201 2010 4E65 7874  Next\n"
     "C201 2011 3A20 5361  : Sa\n"
     "C201 2000 5261 6469  Radi\n"
     "C201 2001 6F20 5A55  o ZU\n"
     "C201 2002 0D20 2020  \\r\n"
     "C201 2000 5261 6469  Radi\n"
     "C201 2001 6F20 5A55  o ZU\n"
     "C201 2010 4E65 7773  News\n"
     "C201 2011 2030 373A   07:\n"
     "C201 2012 3330 0D20  30\\r\n"
     "C201 2010 4E65 7773  News\n"
     "C201 2011 2030 373A   07:\n"
     "% turn 2\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 686F   Sho\n"
     "C201 2002 7574 0D20  ut\\r\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 686F   Sho\n"
     "C201 2010 4E65 7874  Next\n"
     "C201 2011 3A20 5361  : Sa\n"
     "C201 2012 696C 0D20  il\\r\n"
     "C201 2010 4E65 7874  Next\n"
     "C201 2011 3A20 5361  : Sa\n"
     "C201 2000 5261 6469  Radi\n"
     "C201 2001 6F20 5A55  o ZU\n"
     "C201 2002 0D20 2020  \\r\n"
     "C201 2000 5261 6469  Radi\n"
     "C201 2001 6F20 5A55  o ZU\n"
     "C201 2010 4E65 7773  News\n"
     "C201 2011 2030 373A   07:\n"
     "C201 2012 3330 0D20  30\\r\n"
     "C201 2010 4E65 7773  News\n"
     "C201 2011 2030 373A   07:\n",
     {"2: pi C201", "24: rt 'Now: Shout'", "27: no rt", "29: rt 'Next: Sail'", "32: no rt", "34: rt 'Radio ZU'",
      "37: no rt", "39: rt 'News 07:30'"}},
    // A block lost in the only pass of "Now: Shout" in the second turn: it shows in the third, its segment 1 counting from the first.
    {"LostBlockInATextsOnlyPassOfATurn",
     "C201 1000 0000 0000  (1A)\n"
     "% turn 1\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 686F   Sho\n"
     "C201 2002 7574 0D20  ut\\r\n"
     "C201 2000 4E65 7874  Next\n"
     "C201 2001 3A20 5361  : Sa\n"
     "C201 2002 696C 0D20  il\\r\n"
     "C201 2000 5261 6469  Radi\n"
     "C201 2001 6F20 5A55  o ZU\n"
     "C201 2002 0D20 2020  \\r\n"
     "C201 2000 4E65 7773  News\n"
     "C201 2001 2030 373A   07:\n"
     "C201 2002 3330 0D20  30\\r\n"
     "% turn 2\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 ----   Sho  (characters lost)\n"
     "C201 2002 7574 0D20  ut\\r\n"
     "C201 2000 4E65 7874  Next\n"
     "C201 2001 3A20 5361  : Sa\n"
     "C201 2002 696C 0D20  il\\r\n"
     "C201 2000 5261 6469  Radi\n"
     "C201 2001 6F20 5A55  o ZU\n"
     "C201 2002 0D20 2020  \\r\n"
     "C201 2000 4E65 7773  News\n"
     "C201 2001 2030 373A   07:\n"
     "C201 2002 3330 0D20  30\\r\n"
     "% turn 3\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 686F   Sho\n"
     "C201 2002 7574 0D20  ut\\r\n"
     "C201 2000 4E65 7874  Next\n"
     "C201 2001 3A20 5361  : Sa\n"
     "C201 2002 696C 0D20  il\\r\n"
     "C201 2000 5261 6469  Radi\n"
     "C201 2001 6F20 5A55  o ZU\n"
     "C201 2002 0D20 2020  \\r\n"
     "C201 2000 4E65 7773  News\n"
     "C201 2001 2030 373A   07:\n"
     "C201 2002 3330 0D20  30\\r\n",
     {"2: pi C201", "19: rt 'Next: Sail'", "22: rt 'Radio ZU'", "25: rt 'News 07:30'", "28: rt 'Now: Shout'",
      "31: rt 'Next: Sail'", "34: rt 'Radio ZU'", "37: rt 'News 07:30'"}},
    // Two texts sharing their opening words, each pass losing the other's difference: "Radio - Jazz at 10 - FM" was never sent.
    {"HoleFilledOnlyFromTheSameText",
     "C201 1000 0000 0000  (1A)\n"
     "C201 2000 5261 6469  Radi\n"
     "C201 2001 6F20 2D20  o -\n"
     "C201 2002 4E65 7773  News\n"
     "C201 2003 2061 7420   at\n"
     "C201 2004 3130 202D  10 -\n"
     "C201 2005 2046 4D0D   FM\\r\n"
     "C201 2000 5261 6469  Radi\n"
     "C201 2001 6F20 2D20  o -\n"
     "C201 2002 4A61 7A7A  Jazz\n"
     "C201 2003 2061 7420   at\n"
     "C201 2004 3131 202D  11 -\n"
     "C201 2005 2046 4D0D   FM\\r\n"
     "C201 2000 5261 6469  Radi\n"
     "C201 2001 6F20 2D20  o -\n"
     "C201 2002 4E65 7773  News\n"
     "C201 2003 2061 7420   at\n"
     "C201 2004 3130 202D  10 -\n"
     "C201 2005 2046 4D0D   FM\\r\n"
     "C201 2000 5261 6469  Radi\n"
     "C201 2001 6F20 2D20  o -\n"
     "C201 2002 4A61 7A7A  Jazz\n"
     "C201 2003 2061 7420   at\n"
     "C201 2004 ---- 202D  (characters lost: 11 -)\n"
     "C201 2005 2046 4D0D   FM\\r\n"
     "C201 2000 5261 6469  Radi\n"
     "C201 2001 6F20 2D20  o -\n"
     "C201 2002 ---- 7773  (characters lost: News)\n"
     "C201 2003 2061 7420   at\n"
     "C201 2004 3130 202D  10 -\n"
     "C201 2005 2046 4D0D   FM\\r\n"
     "C201 2000 5261 6469  Radi\n"
     "C201 2001 6F20 2D20  o -\n"
     "C201 2002 4A61 7A7A  Jazz\n"
     "C201 2003 2061 7420   at\n"
     "C201 2004 3131 202D  11 -\n"
     "C201 2005 2046 4D0D   FM\\r\n"
     "C201 2000 5261 6469  Radi\n"
     "C201 2001 6F20 2D20  o -\n"
     "C201 2002 4E65 7773  News\n"
     "C201 2003 2061 7420   at\n"
     "C201 2004 3130 202D  10 -\n"
     "C201 2005 2046 4D0D   FM\\r\n",
     {"2: pi C201", "19: rt 'Radio - News at 10 - FM'", "37: rt 'Radio - Jazz at 11 - FM'",
      "43: rt 'Radio - News at 10 - FM'"}},
    // After a hole nothing tells the start apart: "show" counts from two receptions back, past a bit error, and later fills a hole.
    {"AfterAHoleASegmentCountsFromTwoReceptionsBack",
     "C201 1000 0000 0000  (1A)\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2001 696E 6720  ing\n"
     "C201 2002 7368 6F77  show\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2001 ---- 6720  (characters lost)\n"
     "C201 2002 7368 6F75  shou  (a bit error)\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2001 ---- 6720  (characters lost)\n"
     "C201 2002 7368 6F77  show  (two receptions back)\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2001 696E 6720  ing\n"
     "C201 2002 ---- 6F77  (characters lost)\n"
     "C201 2003 0D20 2020  \\r\n"
     "C201 2000 4D6F 726E  Morn\n"
     "C201 2001 696E 6720  ing\n"
     "C201 2002 7368 6F77  show\n"
     "C201 2003 0D20 2020  \\r\n",
     {"2: pi C201", "17: rt 'Morning show'"}},
    // Three texts in turn under one flag, each segment sent twice: in the second turn the twin of " Sho" is lost, and the one reception counts after the start the repeat of "Now:" kept.
    {"RepeatedSegmentKeepsThePassStart",
     "C201 1000 0000 0000  (1A)\n"
     "% turn 1\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 686F   Sho\n"
     "C201 2001 2053 686F   Sho\n"
     "C201 2002 7574 0D20  ut\\r\n"
     "C201 2002 7574 0D20  ut\\r\n"
     "C201 2000 4E65 7874  Next\n"
     "C201 2000 4E65 7874  Next\n"
     "C201 2001 3A20 5361  : Sa\n"
     "C201 2001 3A20 5361  : Sa\n"
     "C201 2002 696C 0D20  il\\r\n"
     "C201 2002 696C 0D20  il\\r\n"
     "C201 2000 5261 6469  Radi\n"
     "C201 2000 5261 6469  Radi\n"
     "C201 2001 6F20 5A55  o ZU\n"
     "C201 2001 6F20 5A55  o ZU\n"
     "C201 2002 0D20 2020  \\r\n"
     "C201 2002 0D20 2020  \\r\n"
     "% turn 2\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2000 4E6F 773A  Now:\n"
     "C201 2001 2053 686F   Sho\n"
     "C201 2001 ---- 686F  (characters lost)\n"
     "C201 2002 7574 0D20  ut\\r\n"
     "C201 2002 7574 0D20  ut\\r\n"
     "C201 2000 4E65 7874  Next\n"
     "C201 2000 4E65 7874  Next\n"
     "C201 2001 3A20 5361  : Sa\n"
     "C201 2001 3A20 5361  : Sa\n"
     "C201 2002 696C 0D20  il\\r\n"
     "C201 2002 696C 0D20  il\\r\n",
     {"2: pi C201", "7: rt 'Now: Shout'", "13: rt 'Next: Sail'", "19: rt 'Radio ZU'", "24: rt 'Now: Shout'",
      "30: rt 'Next: Sail'"}},
    // The same characters 16 receptions of the address back still count: the far end of the bound.
    {"SameCharactersSixteenReceptionsBackCount",
     "C201 1000 0000 0000  (1A)\n"
     "C201 2000 4869 210D  Hi!\\r\n"
     "C201 2000 596F 210D  Yo!\\r\n"
     "C201 2000 596F 210D  Yo!\\r\n"
     "C201 2000 596F 210D  Yo!\\r\n"
     "C201 2000 596F 210D  Yo!\\r\n"
     "C201 2000 596F 210D  Yo!\\r\n"
     "C201 2000 596F 210D  Yo!\\r\n"
     "C201 2000 596F 210D  Yo!\\r\n"
     "C201 2000 596F 210D  Yo!\\r\n"
     "C201 2000 596F 210D  Yo!\\r\n"
     "C201 2000 596F 210D  Yo!\\r\n"
     "C201 2000 596F 210D  Yo!\\r\n"
     "C201 2000 596F 210D  Yo!\\r\n"
     "C201 2000 596F 210D  Yo!\\r\n"
     "C201 2000 596F 210D  Yo!\\r\n"
     "C201 2000 596F 210D  Yo!\\r\n"
     "C201 2000 4869 210D  Hi!\\r  (16 receptions back)\n",
     {"2: pi C201", "4: rt 'Yo!'", "18: rt 'Hi!'"}},
    // A bit error that comes back at its address 17 receptions later never counts: "Hh!" was sent by no one.
    {"BitErrorBackBeyondTheBoundNeverCounts",
     "C201 1000 0000 0000  (1A)\n"
     "C201 2000 4869 210D  Hi!\\r\n"
     "C201 2000 4869 210D  Hi!\\r\n"
     "C201 2000 4868 210D  Hh!\\r  (a bit error)\n"
     "C201 2000 4869 210D  Hi!\\r\n"
     "C201 2000 4869 210D  Hi!\\r\n"
     "C201 2000 4869 210D  Hi!\\r\n"
     "C201 2000 4869 210D  Hi!\\r\n"
     "C201 2000 4869 210D  Hi!\\r\n"
     "C201 2000 4869 210D  Hi!\\r\n"
     "C201 2000 4869 210D  Hi!\\r\n"
     "C201 2000 4869 210D  Hi!\\r\n"
     "C201 2000 4869 210D  Hi!\\r\n"
     "C201 2000 4869 210D  Hi!\\r\n"
     "C201 2000 4869 210D  Hi!\\r\n"
     "C201 2000 4869 210D  Hi!\\r\n"
     "C201 2000 4869 210D  Hi!\\r\n"
     "C201 2000 4869 210D  Hi!\\r\n"
     "C201 2000 4869 210D  Hi!\\r\n"
     "C201 2000 4869 210D  Hi!\\r\n"
     "C201 2000 4868 210D  Hh!\\r  (the same bit error, 17 receptions back)\n"
     "C201 2000 4869 210D  Hi!\\r\n",
     {"2: pi C201", "3: rt 'Hi!'"}},
};

// These cases put groups of another PI among passes of a name. In ZeroBurstIsNotAStation six
// all-zero groups between two passes do no harm, as row 20 begins a new pass; the three at rows 22
// to 24 lie inside it but stay below the four that would end it, so the name comes at row 26. A
// real change discards the history: in RealPiChange row 10 comes before the change, so segment 0
// counts first at row 14 and again at row 18, and the name shows at row 21 instead of row 17.
const RowsCase kProgrammeIdCases[] = {
    // All-zero groups neither change the station nor end a pass sooner than unknown groups do.
    {"ZeroBurstIsNotAStation",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "C201 0000 E0CD 2038   8\n"
     "C201 0001 E0CD 392C  9,\n"
     "C201 0002 E0CD 3020  0\n"
     "C201 0003 E0CD 464D  FM\n"
     "% then\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "0000 0000 0000 0000\n"
     "0000 0000 0000 0000\n"
     "0000 0000 0000 0000\n"
     "0000 0000 0000 0000\n"
     "0000 0000 0000 0000\n"
     "0000 0000 0000 0000\n"
     "C201 0000 E0CD 2038   8\n"
     "C201 0001 E0CD 392C  9,\n"
     "0000 0000 0000 0000\n"
     "0000 0000 0000 0000\n"
     "0000 0000 0000 0000\n"
     "C201 0002 E0CD 3020  0\n"
     "C201 0003 E0CD 464D  FM\n",
     {"2: pi C201", "13: ps 'RADIO ZU'", "26: ps ' 89,0 FM'"}},
    {"ZeroBurstNeverLocks",
     "0000 0000 0000 0000\n"
     "0000 0000 0000 0000\n"
     "0000 0000 0000 0000\n"
     "0000 0000 0000 0000\n"
     "0000 0000 0000 0000\n"
     "C201 1000 0000 0000  (1A)\n"
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "% then\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n",
     {"7: pi C201", "15: ps 'RADIO ZU'"}},
    // Another PI twice in a row: a new station, whose name starts afresh.
    {"RealPiChange",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "% then\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "D3C2 0000 E0CD 2038   8\n"
     "D3C2 0001 E0CD 392C  9,\n"
     "D3C2 0002 E0CD 3020  0\n"
     "D3C2 0003 E0CD 464D  FM\n"
     "D3C2 0000 E0CD 2038   8\n"
     "D3C2 0001 E0CD 392C  9,\n"
     "D3C2 0002 E0CD 3020  0\n"
     "D3C2 0003 E0CD 464D  FM\n"
     "D3C2 0000 E0CD 2038   8  (segment 0 again: it came only once since the change)\n"
     "D3C2 0001 E0CD 392C  9,\n"
     "D3C2 0002 E0CD 3020  0\n"
     "D3C2 0003 E0CD 464D  FM\n",
     {"2: pi C201", "9: ps 'RADIO ZU'", "11: pi D3C2", "11: no ps", "21: ps ' 89,0 FM'"}},
    // One group of another PI changes nothing.
    {"OneGroupOfAnotherPi",
     "C201 1000 0000 0000  (1A)\n"
     "% sent before: each segment below has arrived once\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "% then\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n"
     "D3C2 0000 E0CD 2038   8\n"
     "C201 0000 E0CD 5241  RA\n"
     "C201 0001 E0CD 4449  DI\n"
     "C201 0002 E0CD 4F20  O\n"
     "C201 0003 E0CD 5A55  ZU\n",
     {"2: pi C201", "9: ps 'RADIO ZU'"}},
};
INSTANTIATE_TEST_SUITE_P(StationName, DecoderRows, ::testing::ValuesIn(kStationNameCases), caseName);
// The rotation cases show why characters must be remembered beyond the last reception of their
// address. In RotationOfFourTextsUnderOneFlag "Now:" comes at rows 2 and 14, and segment 0 of
// three other texts comes between them, so its earlier arrival is four receptions back. A decoder
// that compared just with the reception before would show none of the four texts; the wanted list
// has the first of them at row 16.
INSTANTIATE_TEST_SUITE_P(RadioText, DecoderRows, ::testing::ValuesIn(kRadioTextCases), caseName);
// The name table holds a case that belongs with these: in StrayGroupOfAnotherPiCountsAsUnknown
// rows 12 to 14 have lost block B and row 15 carries D3C2. The PI stays C201, yet row 15 is the
// fourth group that could hide a segment, so the pass begun at row 10 has ended before rows 16 and
// 17. A change in how foreign groups are handled has to satisfy both tables.
INSTANTIATE_TEST_SUITE_P(ProgrammeId, DecoderRows, ::testing::ValuesIn(kProgrammeIdCases), caseName);

}  // namespace

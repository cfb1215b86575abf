// Puts one kind of radio text together (2A: 16 segments of 4 characters,
// 2B: 16 of 2) while its A/B flag stays the same; a change of the flag is a
// new text and must clear it.
//
// Segments are taken in passes: in order from segment 0, each segment
// possibly sent twice. A segment that arrives with a lost block leaves a
// hole but does not end the pass, and every segment received whole is kept
// as long as the segments received again agree with it; a disagreement
// means the station changed its text without the flag, and only the pass
// in progress is kept. A text is published when a pass receives its end (a
// carriage return, or the last segment of the full length) and the kept
// segments hold everything before it. A pass with holes must also have
// received again a segment kept from before, and show that each kept
// segment filling a hole is its own text's: every segment after the hole
// came after that kept segment before, following the same start. Texts
// that share their opening words and differ in two places would otherwise
// be joined where each pass lost the other's difference.
//
// A short text without either end (many stations send a few segments and
// start again at segment 0) is published when the same clean run of
// segments 0..k, closed by segment 0 coming back or by a change of the
// flag right after segment k, has been received twice within the last
// kRunsCounted runs: a single run may have ended early only because the
// next segment was lost. A group of unknown type inside a run does not
// break it, since the next segment's address tells whether the run went
// on; one just before the close does, as it may have been segment k + 1,
// and so do more than k after segment k, as they may have hidden another
// text's 0..k. An end received, or a pass going on past a run, forgets the
// runs: a pass of a text with an end, cut short by the next text, must not
// meet its twin of the next turn.
//
// Error correction lets the odd bit error through unmarked. So a segment's
// characters count only once they arrived the same way at its address
// before, after the same start (SegmentReceptions); until then they leave
// a hole, as lost ones do, and may change neither the kept segments nor
// what is shown. Only a run takes them as they come, and is published
// only when the segments of its second coming all count.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rds_segment_receptions.h"

class RadioTextAssembler {
public:
    static constexpr int kSegments = 16;

    explicit RadioTextAssembler(int charsPerSegment) : charsPerSegment_(charsPerSegment) { clear(); }

    // Forgets the text; what arrived at each address, and the runs, still
    // count.
    void clear();
    // The flag changed: the pass in progress ends its run, which is
    // published when it came before (text() then holds it), and the text
    // is forgotten.
    bool flagChanged();
    // Forgets everything, as for another station.
    void reset();

    // A segment of the station we are locked on; `chars` points to its
    // characters (charsPerSegment of them) or is null when they were lost.
    // True when a text was published: text() holds it until the next call.
    bool segment(int address, const char *chars);

    // A group of the station whose type is unknown: it may have been a
    // segment of this text.
    void unknownGroup();

    std::string_view text() const { return {(textIsRun_ ? run_ : kept_).data(), textLength_}; }

private:
    using SegmentMask = uint16_t;
    static SegmentMask bit(int address) { return static_cast<SegmentMask>(1u << address); }

    bool takeWhole(int address, const char *chars);
    // A hole at `address`: lost, or characters that do not count yet.
    void hole(int address, const char *received);
    // Whether the pass so far has a hole before `address`.
    bool holeBefore(int address) const
    {
        auto before = static_cast<SegmentMask>(bit(address) - 1);
        return (passWhole_ & before) != before;
    }
    // Characters the pass received at an address, whether they count yet or not.
    void hear(int address, const char *chars);
    bool closeRun();
    // The characters of the pass's segments 0..segments-1 as one value; never 0.
    uint64_t runDigest(int segments) const;
    // The segment that ends the kept text: its first carriage return, or the last.
    int keptEnd() const;
    // Publishes the kept text if it is whole up to its end.
    bool publishKeptText();
    void startPass();
    void endPass()
    {
        last_ = kNoPass;
        passWhole_ = 0;
        passConfirmed_ = false;
        passFillsShown_ = true;
    }

    static constexpr int kNoPass = -1;
    static constexpr int kMostChars = 64;
    int charsPerSegment_;

    // The segments kept under this flag, all agreeing with each other.
    std::array<char, kMostChars> kept_{};
    SegmentMask keptMask_ = 0;
    SegmentMask keptWithEnd_ = 0;  // kept segments holding a carriage return

    // The pass in progress.
    int last_ = kNoPass;  // the segment it received last, whole or not
    SegmentMask passWhole_ = 0;
    bool passConfirmed_ = false;                // received a kept segment again, alike
    bool passFillsShown_ = true;                // every segment after a hole came after the kept one
    bool passClean_ = false;                    // no hole so far
    bool passHasEnd_ = false;                   // received a carriage return
    std::array<char, kMostChars> passChars_{};  // as received, for the run
    int unknownGroups_ = 0;                     // since the pass last grew

    // The last clean runs without an end, each as a digest of its length
    // and characters; 0 for none. As many as a rotation of texts, each for
    // a pass or two, closes in a turn; a run with a bit error that comes
    // back alike within so few is a chance to be ignored.
    static constexpr int kRunsCounted = 16;
    std::array<uint64_t, kRunsCounted> runs_{};
    int nextRun_ = 0;
    int runsKept_ = 0;
    // The characters of the run last published.
    std::array<char, kMostChars> run_{};
    void forgetRuns()
    {
        runs_.fill(0);
        nextRun_ = 0;
        runsKept_ = 0;
    }

    // The text last published: the start of the kept segments or of the run.
    bool textIsRun_ = false;
    size_t textLength_ = 0;

    SegmentReceptions receptions_;
};

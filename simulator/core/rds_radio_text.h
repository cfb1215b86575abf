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
// segments hold everything before it; a pass with holes must also have
// received again a segment kept from before. So a segment lost in one pass
// is filled from another, and a segment that disagrees with the pass is
// never mixed in.
//
// A short text without either end (many stations send a few segments and
// start again at segment 0) is published when the same clean run of
// segments 0..k, closed by segment 0 coming back, has been received twice:
// a single run may have ended early only because the next segment was lost.
//
// Error correction lets the odd bit error through unmarked. So a segment's
// characters count only once they arrived the same way in one of the two
// receptions of its address before (sent twice, or in the pass before,
// under either flag); until then they leave a hole, as lost ones do, and
// may change neither the kept segments nor what is shown. Only a run takes
// them as they come: coming twice alike is what makes a run count.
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

    // Forgets the text, as at a change of the flag; what arrived at each
    // address still counts.
    void clear();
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
    // Characters the pass received at an address, whether they count yet or not.
    void hear(int address, const char *chars);
    bool closeRun();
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
    bool passClean_ = false;                    // no hole and no group of unknown type so far
    bool passHasEnd_ = false;                   // received a carriage return
    std::array<char, kMostChars> passChars_{};  // as received, for the run
    int unknownGroups_ = 0;                     // since the pass last grew

    // The last clean run without an end, in segments; 0 for none.
    std::array<char, kMostChars> run_{};
    int runSegments_ = 0;

    // The text last published: the start of the kept segments or of the run.
    bool textIsRun_ = false;
    size_t textLength_ = 0;

    SegmentReceptions receptions_;
};

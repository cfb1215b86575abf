// Puts the station name together from the four two-character segments of
// 0A/0B groups. A name counts only when one pass of the broadcast brought
// all four segments in order, so that the characters of two names a station
// scrolls through or alternates are never joined into one it never sent,
// and only when each of those segments had arrived the same way at its
// address before, after the same start of the pass (sent twice in this
// pass, or in one of the receptions of SegmentReceptions' window), so that
// the characters of a bit error that error correction let through are
// never shown, even where they make another name's segment.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "rds_segment_receptions.h"

class StationNameAssembler {
public:
    static constexpr int kSegments = 4;
    static constexpr int kCharsPerSegment = 2;

    // Groups whose type is unknown (block B lost) that end a pass. A pass
    // of the name is four 0A groups; a station may send nothing else, so
    // from four unknown groups on, the rest of this pass and the start of
    // another (perhaps of another name) may have gone by unseen. Fewer
    // cannot hide one: the next segment seen would be out of order.
    static constexpr int kUnknownGroupsEndingAPass = 4;

    // Forgets everything, as for another station.
    void clear();

    // A segment of the station we are locked on; `chars` points to its two
    // characters or is null when block D was lost. True when this segment
    // completed a pass whose segments had all arrived before: name() holds
    // it.
    bool segment(int address, const char *chars);

    // A group of the station whose type is unknown: it may have been a
    // segment of the name.
    void unknownGroup();

    std::string_view name() const { return {chars_.data(), chars_.size()}; }

private:
    void endPass() { last_ = kNoPass; }
    // Marks a segment of the pass as having arrived before; true when that
    // completed the pass.
    bool confirm(int address);

    static constexpr int kNoPass = -1;
    static constexpr uint8_t kWholePass = (1u << kSegments) - 1;
    std::array<char, kSegments * kCharsPerSegment> chars_{};
    int last_ = kNoPass;     // the segment the pass in progress received last
    uint8_t confirmed_ = 0;  // the segments of the pass that had arrived before
    int unknownGroups_ = 0;
    SegmentReceptions receptions_;
};

// Puts the station name together from the four two-character segments of
// 0A/0B groups. A name counts only when one pass of the broadcast brought
// all four segments in order, so that the characters of two names a station
// scrolls through or alternates are never joined into one it never sent.
#pragma once

#include <array>
#include <string_view>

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

    void clear();

    // A segment of the station we are locked on; `chars` points to its two
    // characters or is null when block D was lost. True when this segment
    // completed a pass: name() holds it.
    bool segment(int address, const char *chars);

    // A group of the station whose type is unknown: it may have been a
    // segment of the name.
    void unknownGroup();

    std::string_view name() const { return {chars_.data(), chars_.size()}; }

private:
    void endPass() { last_ = kNoPass; }

    static constexpr int kNoPass = -1;
    std::array<char, kSegments * kCharsPerSegment> chars_{};
    int last_ = kNoPass;  // the segment the pass in progress received last
    int unknownGroups_ = 0;
};

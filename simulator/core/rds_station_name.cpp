#include "rds_station_name.h"

#include <algorithm>

void StationNameAssembler::clear()
{
    chars_.fill(' ');
    endPass();
    unknownGroups_ = 0;
    receptions_.clear();
}

bool StationNameAssembler::confirm(int address)
{
    auto segment = static_cast<uint8_t>(1u << address);
    if (confirmed_ & segment)
        return false;
    confirmed_ |= segment;
    return last_ == kSegments - 1 && confirmed_ == kWholePass;
}

bool StationNameAssembler::segment(int address, const char *chars)
{
    char *slot = chars_.data() + address * kCharsPerSegment;
    bool repeat = address == last_;
    if (!chars) {
        receptions_.lost(address);
        // Characters lost: only a repeat of the segment just received leaves
        // the pass whole. A segment 0 begins a pass whose first characters
        // are unknown, which can never be published.
        if (!repeat || address == 0)
            endPass();
        return false;
    }
    bool arrivedBefore = receptions_.arrivedBefore(address, chars, kCharsPerSegment) != SegmentReceptions::Once;
    if (address == 0) {
        std::copy(chars, chars + kCharsPerSegment, slot);
        last_ = 0;
        confirmed_ = arrivedBefore ? 1 : 0;
        unknownGroups_ = 0;
        return false;
    }
    if (repeat) {
        // Some encoders send each segment twice; other characters in the
        // same place are another name. The same characters again confirm
        // them.
        if (!std::equal(chars, chars + kCharsPerSegment, slot)) {
            endPass();
            return false;
        }
        return confirm(address);
    }
    if (last_ == kNoPass || address != last_ + 1) {
        endPass();
        return false;
    }
    std::copy(chars, chars + kCharsPerSegment, slot);
    last_ = address;
    unknownGroups_ = 0;
    return arrivedBefore && confirm(address);
}

void StationNameAssembler::unknownGroup()
{
    if (last_ != kNoPass && ++unknownGroups_ >= kUnknownGroupsEndingAPass)
        endPass();
}

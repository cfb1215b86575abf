// What lately arrived at each segment address of a station name or radio
// text. Error correction lets the odd bit error through unmarked, and the
// characters it makes arrive once; a station sends each segment again and
// again. So a segment's characters count only once they have arrived at
// the same address before.
#pragma once

#include <array>
#include <cstdint>

class SegmentReceptions {
public:
    static constexpr int kAddresses = 16;
    static constexpr int kMostChars = 4;

    void clear() { heard_ = {}; }

    // Records `count` characters that arrived whole at `address`. True when
    // they had arrived in one of the two receptions of that address before:
    // twice in a row, or with one other reception between, so that one bit
    // error between two good receptions does not keep the good characters
    // out. No further back: a station sends the same name for hours, and
    // the same bit error, come back after a while, must not find its twin.
    bool arrivedBefore(int address, const char *chars, int count)
    {
        uint64_t value = kHeard;
        for (int i = 0; i < count; ++i)
            value |= static_cast<uint64_t>(static_cast<unsigned char>(chars[i])) << (8 * i);
        std::array<uint64_t, 2> &heard = heard_[address];
        bool before = heard[0] == value || heard[1] == value;
        heard[1] = heard[0];
        heard[0] = value;
        return before;
    }

private:
    static constexpr uint64_t kHeard = uint64_t{1} << 32;  // told apart from nothing heard
    std::array<std::array<uint64_t, 2>, kAddresses> heard_{};
};

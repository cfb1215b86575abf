// What lately arrived at each segment address of a station name or radio
// text. Error correction lets the odd bit error through unmarked, and the
// characters it makes arrive once; a station sends each segment again and
// again. So a segment's characters count only once they have arrived at
// the same address before: in one of the two receptions of that address
// before (sent twice in a row, or in the pass before), or further back
// within the station's rotation, there after the same start of the pass.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

class SegmentReceptions {
public:
    static constexpr int kAddresses = 16;
    static constexpr int kMostChars = 4;

    // How far back the same characters count, in receptions of the address.
    // Far enough to span a station's rotation: many send three to five texts
    // in turn, each for a pass or two, so a segment that a text's own turn
    // does not repeat (a pass cut short, a block lost) comes back only after
    // the other texts' segments at that address; 16 receptions spanned every
    // rotation in the recordings measured. Near enough that a bit error does
    // not meet its twin: the same flip in the same text comes back only by
    // chance, and the window holds just a few receptions of that text, where
    // a station that sends the same name for hours would meet it sooner or
    // later with no bound. Counted in receptions, not in time, because what
    // a rotation spans and what makes a twin likely is how many receptions
    // lie between, whatever the station's mix and rate of groups.
    static constexpr int kReceptionsCounted = 16;
    static_assert((kReceptionsCounted & (kReceptionsCounted - 1)) == 0, "the window wraps by a mask");

    void clear() { *this = SegmentReceptions(); }

    // Records `count` characters that arrived whole at `address`. True when
    // they had arrived there in one of the two receptions before, or in one
    // of the kReceptionsCounted before after the same characters at every
    // address before it in the pass. Beyond the two, the whole start counts,
    // not the segment alone: a bit error can turn a segment into another
    // text's of the rotation at that address (a "0" into a space), which the
    // start before it tells apart.
    bool arrivedBefore(int address, const char *chars, int count)
    {
        uint32_t raw = 0;
        std::memcpy(&raw, chars, static_cast<size_t>(count));
        uint64_t value = kHeard | raw;
        uint64_t start = startBefore(address);
        uint64_t withStart = start == kUnknown ? kUnknown : mix(start, value);

        Address &heard = addresses_[address];
        bool before = heard.lastTwo[0] == value || heard.lastTwo[1] == value;
        // A window's worth of 32 bits each: one cache line, compared without
        // an early exit so that it stays branch-free; two different starts
        // meet in it by chance about once in 2^28 receptions.
        auto key = static_cast<uint32_t>(withStart);
        if (!before && key != kUnknown) {
            for (uint32_t earlier : heard.withStart)
                before |= earlier == key;
        }
        heard.lastTwo[1] = heard.lastTwo[0];
        heard.lastTwo[0] = value;
        heard.withStart[heard.next] = key;
        heard.next = static_cast<uint8_t>((heard.next + 1) & (kReceptionsCounted - 1));

        passStartBeforeLast_ = start;
        passStartThroughLast_ = withStart;
        lastAddress_ = address;
        return before;
    }

    // The characters at `address` were lost: the pass's start is unknown
    // from here on.
    void lost(int address)
    {
        passStartBeforeLast_ = startBefore(address);
        passStartThroughLast_ = kUnknown;
        lastAddress_ = address;
    }

private:
    static constexpr uint64_t kHeard = uint64_t{1} << 32;  // told apart from nothing heard
    static constexpr uint64_t kUnknown = 0;                // no reception's start is 0
    static constexpr uint64_t kPassBegins = 0x9E3779B97F4A7C15u;

    // The start of the pass before `address`: nothing before segment 0; the
    // same as the last reception's when it is sent again; unknown after a
    // segment out of order.
    uint64_t startBefore(int address) const
    {
        if (address == 0)
            return kPassBegins;
        if (address == lastAddress_)
            return passStartBeforeLast_;
        if (address == lastAddress_ + 1)
            return passStartThroughLast_;
        return kUnknown;
    }

    // A start and the characters after it, as one value; never kUnknown,
    // in its low 32 bits too.
    static uint64_t mix(uint64_t start, uint64_t value)
    {
        uint64_t mixed = (start ^ value) * 0xBF58476D1CE4E5B9u;
        mixed ^= mixed >> 31;
        return mixed | 1;
    }

    struct Address {
        std::array<uint64_t, 2> lastTwo{};
        std::array<uint32_t, kReceptionsCounted> withStart{};  // with the start of their pass
        uint8_t next = 0;                                      // the oldest slot, replaced next
    };
    std::array<Address, kAddresses> addresses_{};
    int lastAddress_ = -1;
    uint64_t passStartBeforeLast_ = kUnknown;
    uint64_t passStartThroughLast_ = kUnknown;
};

// What lately arrived at each segment address of a station name or radio
// text. Error correction lets the odd bit error through unmarked, and the
// characters it makes arrive once; a station sends each segment again and
// again. So a segment's characters count only once they have arrived at
// the same address before, within the station's rotation, after the same
// start of the pass: the same characters at every address before it.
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

    // How characters that arrived whole had arrived before.
    enum Heard {
        Once,  // not before, or only after another start: they do not count
        // In one of the two receptions of the address before, where the
        // start of the pass is not known (a segment before it was lost):
        // nothing tells the start apart there.
        Again,
        // In one of the kReceptionsCounted receptions before, after the same
        // characters at every address before it in the pass.
        AgainAfterTheSameStart,
    };

    void clear() { *this = SegmentReceptions(); }

    // Records `count` characters that arrived whole at `address`. The start
    // must match because a bit error can turn a segment into another
    // text's at that address (a "0" into a space), which the start before
    // it tells apart; a segment sent twice in a row keeps the start it came
    // after.
    Heard arrivedBefore(int address, const char *chars, int count)
    {
        uint32_t raw = rawOf(chars, count);
        uint64_t value = kHeard | raw;
        Start start = startBefore(address);
        auto startKey = static_cast<uint32_t>(start.key);

        Address &heard = addresses_[address];
        Heard result = Once;
        if (startKey != kUnknown) {
            // A window's worth of 32 bits each, compared without an early
            // exit so that it stays branch-free; two different starts meet
            // in it by chance about once in 2^28 receptions.
            int same = 0;
            for (int i = 0; i < kReceptionsCounted; ++i)
                same +=
                    (heard.starts[static_cast<size_t>(i)] == startKey) & (heard.chars[static_cast<size_t>(i)] == raw);
            if (same > 1 || (same == 1 && !twinOfABitError(heard, startKey, raw)))
                result = AgainAfterTheSameStart;
        }
        if (result == Once && (start.key == kUnknown || start.assumed) &&
            (heard.lastTwo[0] == value || heard.lastTwo[1] == value))
            result = Again;
        heard.lastTwo[1] = heard.lastTwo[0];
        heard.lastTwo[0] = value;
        // A start assumed through a lost segment is no evidence for later
        // receptions, as what it assumed may be another text's; it still
        // tells a bit error's twin. Every start known is odd: an assumed
        // one is kept even, which no start matches.
        heard.starts[heard.next] = start.assumed ? startKey & ~1u : startKey;
        heard.chars[heard.next] = raw;
        heard.next = static_cast<uint8_t>((heard.next + 1) & (kReceptionsCounted - 1));

        startBeforeLast_ = start;
        startThroughLast_ = start.key == kUnknown ? Start{} : Start{mix(start.key, value), start.assumed};
        lastAddress_ = address;
        return result;
    }

    // The characters at `address` were lost: the pass's start is unknown
    // from here on, unless they were a segment sent again, whose first
    // reception stands.
    void lost(int address)
    {
        if (address == lastAddress_ && address != 0)
            return;
        startBeforeLast_ = startBefore(address);
        startThroughLast_ = {};
        lastAddress_ = address;
    }

    // The same, where the characters lost are taken to be `chars`: the
    // receptions after it then say whether they came after that start
    // before (AgainAfterTheSameStart), which is the evidence that `chars`
    // belong in the hole.
    void lostAssuming(int address, const char *chars, int count)
    {
        if (address == lastAddress_ && address != 0)
            return;
        Start start = startBefore(address);
        startBeforeLast_ = start;
        startThroughLast_ = start.key == kUnknown ? Start{} : Start{mix(start.key, kHeard | rawOf(chars, count)), true};
        lastAddress_ = address;
    }

private:
    static constexpr uint64_t kHeard = uint64_t{1} << 32;         // told apart from nothing heard
    static constexpr uint64_t kUnknown = 0;                       // no reception's start is 0
    static constexpr uint64_t kPassBegins = 0x9E3779B97F4A7C15u;  // odd, as mix() makes every start

    struct Start {
        uint64_t key = kUnknown;
        bool assumed = false;  // through a lost segment, taken to be the kept one
    };

    static uint32_t rawOf(const char *chars, int count)
    {
        uint32_t raw = 0;
        std::memcpy(&raw, chars, static_cast<size_t>(count));
        return raw;
    }

    // The start of the pass before `address`: nothing before segment 0; the
    // same as the last reception's when it is sent again; unknown after a
    // segment out of order.
    Start startBefore(int address) const
    {
        if (address == 0)
            return {kPassBegins, false};
        if (address == lastAddress_)
            return startBeforeLast_;
        if (address == lastAddress_ + 1)
            return startThroughLast_;
        return {};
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
        std::array<uint32_t, kReceptionsCounted> starts{};  // the start of their pass, kUnknown for none
        std::array<uint32_t, kReceptionsCounted> chars{};
        uint8_t next = 0;  // the oldest slot, replaced next
    };
    // Characters that came once before after this start, where characters
    // one bit from them came there more often: after this start too, and
    // again after it or after a start not known or assumed (a segment
    // before lost).
    // That is the same bit error twice, which at a few in a thousand groups
    // happens within a window now and then. A text one bit from another
    // (07:30, 07:31) counts a reception later.
    static bool twinOfABitError(const Address &heard, uint32_t startKey, uint32_t raw)
    {
        int afterThisStart = 0, afterAnyStart = 0;
        for (size_t i = 0; i < kReceptionsCounted; ++i) {
            uint32_t differ = heard.chars[i] ^ raw;
            if (!differ || (differ & (differ - 1)))
                continue;
            // A start known is odd; unknown (0) and assumed ones are even.
            bool sameStart = heard.starts[i] == startKey;
            afterThisStart += sameStart ? 1 : 0;
            afterAnyStart += sameStart || !(heard.starts[i] & 1u) ? 1 : 0;
        }
        return afterThisStart > 0 && afterAnyStart > 1;
    }

    std::array<Address, kAddresses> addresses_{};
    int lastAddress_ = -1;
    Start startBeforeLast_;
    Start startThroughLast_;
};

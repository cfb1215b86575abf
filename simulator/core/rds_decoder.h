// Turns a stream of RDS groups into what a listener's display shows: the
// programme identification, the station name, the radio text and the clock.
// Each value is published only once it is whole, so a half-received name or
// text is never visible.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "clock_time.h"
#include "rds_group.h"

class RdsDecoder {
public:
    // What one group made visible; a bit set for each value published.
    enum Published : unsigned {
        Nothing = 0,
        StationName = 1u << 0,
        RadioText = 1u << 1,
        Clock = 1u << 2,
    };

    unsigned feed(const RdsGroup &group);

    // Forgets everything, as after tuning to another station.
    void reset();

    // The PI once locked: the same code seen in two groups in a row.
    std::optional<uint16_t> programmeId() const { return locked_ ? std::optional<uint16_t>(lockedPi_) : std::nullopt; }
    const std::optional<std::u16string> &stationName() const { return stationName_; }
    const std::optional<std::u16string> &radioText() const { return radioText_; }
    const std::optional<ClockTime> &clockTime() const { return clockTime_; }

private:
    // Assembles a text from numbered segments. A text counts only when its
    // segments came in order from segment 0, so every character of it
    // belongs to the same pass. A segment lost to noise leaves a gap that
    // only that segment can fill; any other breaks the pass.
    class SegmentedText {
    public:
        SegmentedText(size_t length, size_t charsPerSegment, bool endsAtCarriageReturn)
            : length_(length), charsPerSegment_(charsPerSegment), endsAtCarriageReturn_(endsAtCarriageReturn)
        {
            clear();
        }
        void clear();
        // Takes segment's characters (charsPerSegment of them); returns the
        // whole text when this segment completed it.
        std::optional<std::string> add(int segment, const char *chars);

    private:
        size_t length_;
        size_t charsPerSegment_;
        bool endsAtCarriageReturn_;
        std::array<char, 64> chars_{};
        int nextSegment_ = -1;
    };

    struct RadioTextChannel {
        SegmentedText text;
        std::optional<bool> abFlag;
    };

    bool acceptProgrammeId(const RdsGroup &group);
    unsigned decodeStationName(const RdsGroup &group);
    unsigned decodeRadioText(const RdsGroup &group);
    unsigned decodeClock(const RdsGroup &group);

    bool locked_ = false;
    uint16_t lockedPi_ = 0;
    std::optional<uint16_t> candidatePi_;

    SegmentedText stationNameText_{8, 2, false};
    RadioTextChannel radioTextA_{SegmentedText{64, 4, true}, std::nullopt};
    RadioTextChannel radioTextB_{SegmentedText{32, 2, true}, std::nullopt};
    bool radioTextFromB_ = false;

    std::optional<std::u16string> stationName_;
    std::optional<std::u16string> radioText_;
    std::optional<ClockTime> clockTime_;
};

// Turns a stream of RDS groups into what a listener's display shows: the
// programme identification, the station name, the radio text and the clock.
// Each value is published only once it is whole, so a half-received name or
// text is never visible.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "clock_time.h"
#include "rds_group.h"
#include "rds_radio_text.h"
#include "rds_station_name.h"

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

    // The PI once locked: the same code seen in two groups in a row. A PI
    // of 0x0000 is no station's (receivers hand on all-zero groups in bad
    // reception): such a group counts as one whose type is unknown.
    std::optional<uint16_t> programmeId() const { return locked_ ? std::optional<uint16_t>(lockedPi_) : std::nullopt; }
    const std::optional<std::u16string> &stationName() const { return stationName_; }
    const std::optional<std::u16string> &radioText() const { return radioText_; }
    const std::optional<ClockTime> &clockTime() const { return clockTime_; }

private:
    struct RadioTextChannel {
        RadioTextAssembler text;
        std::optional<bool> abFlag;
    };

    bool acceptProgrammeId(const RdsGroup &group);
    void unknownGroup();
    unsigned decodeStationName(const RdsGroup &group);
    unsigned decodeRadioText(const RdsGroup &group);
    unsigned decodeClock(const RdsGroup &group);

    bool locked_ = false;
    uint16_t lockedPi_ = 0;
    std::optional<uint16_t> candidatePi_;

    StationNameAssembler nameAssembler_;
    RadioTextChannel radioTextA_{RadioTextAssembler{4}, std::nullopt};
    RadioTextChannel radioTextB_{RadioTextAssembler{2}, std::nullopt};
    bool radioTextFromB_ = false;

    std::optional<std::u16string> stationName_;
    std::optional<std::u16string> radioText_;
    std::optional<ClockTime> clockTime_;
};

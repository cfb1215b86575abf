// The simulated FM receiver: a tuner over the band, the RDS decoder fed at
// the broadcast rate (or the band's multiple of it) from the tuned station,
// the output level and the quality figure. No thread: every call first
// catches up with its time source.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "band.h"
#include "block_noise.h"
#include "group_source.h"
#include "rds_decoder.h"
#include "signal_meter.h"
#include "time_source.h"
#include "tuner.h"

class Receiver {
public:
    // One group is 104 bits at 1187.5 bit/s: 87.6 ms, or a rate-th of that
    // at the band's RDS rate.
    static int64_t groupsSentWithin(int64_t milliseconds, int rate = 1) { return milliseconds * 2375 * rate / 208000; }
    // When, after the tuner settled, the group of that number went out.
    static int64_t groupSentAfter(int64_t groups, int rate = 1) { return groups * 208000 / (2375 * rate); }

    // Groups a receiver catches up with at most in one step; a longer
    // silence between calls counts as a gap in reception.
    static constexpr int64_t kMostGroupsPerCatchUp = 4096;

    // Starts on the band's first station, or at the bottom of the band.
    Receiver(Band band, const TimeSource &time);
    // The tuner holds on to this receiver: it stays where it was made.
    Receiver(const Receiver &) = delete;
    Receiver &operator=(const Receiver &) = delete;

    bool tune(int channel);
    void seek(bool upward);
    // The output level; 0 is silence. False for a negative level.
    bool setVolume(int level);
    int volume() const { return volume_; }

    int channel();
    bool seeking();
    int signalQuality();
    std::optional<uint16_t> programmeId();
    std::optional<std::u16string> stationName();
    std::optional<std::u16string> radioText();
    std::optional<ClockTime> clockTime();

private:
    struct OnAir {
        std::unique_ptr<GroupSource> source;
        BlockNoise noise;
    };

    void catchUp();
    void startListening();
    int levelAt(int channel) const;

    Band band_;
    const TimeSource &time_;
    std::map<int, OnAir> onAir_;
    Tuner tuner_;
    RdsDecoder decoder_;
    SignalMeter meter_;
    int volume_ = 0;
    int64_t groupsReceived_ = 0;
};

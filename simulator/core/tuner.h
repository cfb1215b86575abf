// The tuner: the channel it is on, and the search for the next station,
// which steps channel by channel with a fixed dwell on each and wraps at the
// band edges. The search runs on the clock: asking mid-search tells the
// channel it has reached so far; a clock set back holds it there.
#pragma once

#include <cstdint>
#include <functional>

class Tuner {
public:
    static constexpr int64_t kDwellMilliseconds = 25;

    // levelAt tells the signal level of a channel; a search stops at the
    // first channel whose level is at or above the threshold.
    Tuner(std::function<int(int channel)> levelAt, int threshold, int startChannel);

    // False, and nothing changes, for a channel outside the band.
    bool tune(int channel, int64_t nowMilliseconds);
    void startSeek(bool upward, int64_t nowMilliseconds);

    // Brings a running search up to the given moment.
    void update(int64_t nowMilliseconds);

    int channel() const { return channel_; }
    bool seeking() const { return seeking_; }
    // When the tuner came to rest on its channel.
    int64_t settledAtMilliseconds() const { return settledAt_; }

private:
    static int stepFrom(int channel, int steps, bool upward);

    std::function<int(int)> levelAt_;
    int threshold_;
    int channel_;
    int64_t settledAt_ = 0;
    bool seeking_ = false;
    bool upward_ = true;
    int seekStartChannel_ = 0;
    int64_t seekStartedAt_ = 0;  // moved back with a clock set back
    int64_t lastUpdateAt_ = 0;
};

#include "tuner.h"

#include "band.h"

namespace {
constexpr int kChannelCount = kBandLastChannel - kBandFirstChannel + 1;
}

Tuner::Tuner(std::function<int(int)> levelAt, int threshold, int startChannel)
    : levelAt_(std::move(levelAt)),
      threshold_(threshold),
      channel_(startChannel)
{
}

bool Tuner::tune(int channel, int64_t nowMilliseconds)
{
    if (channel < kBandFirstChannel || channel > kBandLastChannel)
        return false;
    seeking_ = false;
    channel_ = channel;
    settledAt_ = nowMilliseconds;
    return true;
}

void Tuner::startSeek(bool upward, int64_t nowMilliseconds)
{
    update(nowMilliseconds);  // a new search starts where a running one has got to
    seeking_ = true;
    upward_ = upward;
    seekStartChannel_ = channel_;
    seekStartedAt_ = nowMilliseconds;
    lastUpdateAt_ = nowMilliseconds;
}

int Tuner::stepFrom(int channel, int steps, bool upward)
{
    int offset = channel - kBandFirstChannel + (upward ? steps : -steps);
    offset %= kChannelCount;
    if (offset < 0)
        offset += kChannelCount;
    return kBandFirstChannel + offset;
}

void Tuner::update(int64_t nowMilliseconds)
{
    if (!seeking_)
        return;
    // A clock set back takes back no step: the search holds the channel it
    // has reached and goes on from there as the clock moves on.
    if (nowMilliseconds < lastUpdateAt_)
        seekStartedAt_ -= lastUpdateAt_ - nowMilliseconds;
    lastUpdateAt_ = nowMilliseconds;
    int64_t elapsed = nowMilliseconds - seekStartedAt_;
    int64_t stepsTaken = elapsed / kDwellMilliseconds;
    // A full turn of the band comes back to where it started, station or not.
    int reachable = stepsTaken < kChannelCount ? static_cast<int>(stepsTaken) : kChannelCount;
    for (int step = 1; step <= reachable; ++step) {
        int channel = stepFrom(seekStartChannel_, step, upward_);
        if (levelAt_(channel) >= threshold_ || step == kChannelCount) {
            channel_ = channel;
            seeking_ = false;
            settledAt_ = seekStartedAt_ + step * kDwellMilliseconds;
            return;
        }
    }
    channel_ = stepFrom(seekStartChannel_, reachable, upward_);
}

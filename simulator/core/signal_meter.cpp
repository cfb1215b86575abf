/*
 * Keeps the received-block counts of the latest groups in a ring and scales a level by the share
 * received.
 */
#include "signal_meter.h"

void SignalMeter::record(const RdsGroup &group)
{
    int received = 0;
    for (bool block : group.received)
        received += block ? 1 : 0;
    receivedBlocks_[next_] = received;
    next_ = (next_ + 1) % kWindowGroups;
    if (groupsRecorded_ < kWindowGroups)
        ++groupsRecorded_;
}

void SignalMeter::reset()
{
    receivedBlocks_.fill(0);
    groupsRecorded_ = 0;
    next_ = 0;
}

int SignalMeter::quality(int level) const
{
    if (groupsRecorded_ == 0)
        return level;
    int received = 0;
    for (int i = 0; i < groupsRecorded_; ++i)
        received += receivedBlocks_[i];
    int total = groupsRecorded_ * 4;
    // Half the total rounds to nearest: level 50 with 46 of 64 blocks gives 2332 / 64 = 36.
    return (level * received + total / 2) / total;
}

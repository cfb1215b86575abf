// The reception quality figure: the station's level, lowered by the share
// of RDS blocks lost over the last few groups.
#pragma once

#include <array>

#include "rds_group.h"

class SignalMeter {
public:
    static constexpr int kWindowGroups = 16;

    void record(const RdsGroup &group);
    void reset();
    // 0..level; just the level while no group has come in yet.
    int quality(int level) const;

private:
    std::array<int, kWindowGroups> receivedBlocks_{};
    int groupsRecorded_ = 0;
    int next_ = 0;
};

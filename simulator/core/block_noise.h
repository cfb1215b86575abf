// Noise on the air: loses each RDS block with a fixed probability, from a
// small seeded generator so that a run can be repeated exactly.
#pragma once

#include <cstdint>

#include "rds_group.h"

class BlockNoise {
public:
    BlockNoise(int lossPercent, uint32_t seed) : lossPercent_(lossPercent), state_(seed ? seed : 0x9E3779B9u) {}

    RdsGroup apply(RdsGroup group)
    {
        if (lossPercent_ <= 0)
            return group;
        for (bool &received : group.received) {
            if (static_cast<int>(nextRandom() % 100) < lossPercent_)
                received = false;
        }
        return group;
    }

private:
    uint32_t nextRandom()
    {
        // xorshift32
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

    int lossPercent_;
    uint32_t state_;
};

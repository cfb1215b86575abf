// Noise on the air: loses each RDS block with a fixed probability, from a
// small seeded generator so that a run can be repeated exactly.
#pragma once

#include <cstdint>

#include "rds_group.h"

// xorshift32: small, fast and the same on every machine for a seed.
class Xorshift32 {
public:
    explicit Xorshift32(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}

    uint32_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

private:
    uint32_t state_;
};

class BlockNoise {
public:
    BlockNoise(int lossPercent, uint32_t seed) : lossPercent_(lossPercent), random_(seed) {}

    RdsGroup apply(RdsGroup group)
    {
        if (lossPercent_ <= 0)
            return group;
        for (bool &received : group.received) {
            if (static_cast<int>(random_.next() % 100) < lossPercent_)
                received = false;
        }
        return group;
    }

private:
    int lossPercent_;
    Xorshift32 random_;
};

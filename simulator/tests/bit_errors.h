// Bit errors that error correction let through: now and then a group
// arrives with one bit of a character block (C or D) changed and nothing
// marked lost, as real receivers hand on a few in a thousand groups. From a
// small seeded generator, so that a run can be repeated exactly.
#pragma once

#include <cstdint>

#include "block_noise.h"
#include "rds_group.h"

class UndetectedBitErrors {
public:
    UndetectedBitErrors(int perThousandGroups, uint32_t seed) : perThousand_(perThousandGroups), random_(seed) {}

    RdsGroup apply(RdsGroup group)
    {
        if (static_cast<int>(random_.next() % 1000) >= perThousand_)
            return group;
        RdsGroup::Block block = random_.next() % 2 ? RdsGroup::C : RdsGroup::D;
        if (!group.has(block))
            block = block == RdsGroup::C ? RdsGroup::D : RdsGroup::C;
        if (!group.has(block))
            return group;
        group.blocks[block] = static_cast<uint16_t>(group.blocks[block] ^ (1u << (random_.next() % 16)));
        ++planted_;
        return group;
    }

    // How many groups were changed so far.
    int planted() const { return planted_; }

private:
    int perThousand_;
    Xorshift32 random_;
    int planted_ = 0;
};

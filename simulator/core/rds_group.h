// One RDS group as a receiver hands it on: four 16-bit blocks, each either
// received intact or lost to noise.
#pragma once

#include <array>
#include <cstdint>

struct RdsGroup {
    enum Block { A = 0, B = 1, C = 2, D = 3 };

    std::array<uint16_t, 4> blocks{};
    std::array<bool, 4> received{};

    bool has(Block block) const { return received[block]; }
    uint16_t operator[](Block block) const { return blocks[block]; }

    // Group type code 0..15 and version (B carries the PI again in block C).
    // Meaningful only when block B was received.
    int typeCode() const { return blocks[B] >> 12; }
    bool versionB() const { return (blocks[B] >> 11) & 1; }
};

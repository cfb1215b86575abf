// One RDS group as a receiver hands it on: four 16-bit blocks, each either
// received intact or lost to noise.
#pragma once

#include <array>
#include <cstdint>

struct RdsGroup {
    enum Block { A = 0, B = 1, C = 2, D = 3 };

    // A named field of the group: `width` bits of one block, the lowest of
    // them at bit `shift`. The layout of every field lives in RdsField.
    struct Field {
        Block block;
        int shift;
        int width;
    };

    std::array<uint16_t, 4> blocks{};
    std::array<bool, 4> received{};

    bool has(Block block) const { return received[block]; }
    uint16_t operator[](Block block) const { return blocks[block]; }

    // A field's value; meaningful only when its block was received.
    unsigned get(Field field) const
    {
        return static_cast<unsigned>(blocks[field.block] >> field.shift) & ((1u << field.width) - 1);
    }
    // Writes a field's value (cut to its width), leaving the other bits.
    void set(Field field, unsigned value)
    {
        unsigned mask = ((1u << field.width) - 1) << field.shift;
        blocks[field.block] = static_cast<uint16_t>((blocks[field.block] & ~mask) | ((value << field.shift) & mask));
    }

    // Group type code 0..15 and version (B carries the PI again in block C).
    // Meaningful only when block B was received.
    int typeCode() const;
    bool versionB() const;
};

// The fields this system reads or writes.
namespace RdsField {
constexpr RdsGroup::Field TypeCode{RdsGroup::B, 12, 4};
constexpr RdsGroup::Field VersionB{RdsGroup::B, 11, 1};
constexpr RdsGroup::Field ProgrammeType{RdsGroup::B, 5, 5};
// 0A/0B: which two characters of the station name block D carries.
constexpr RdsGroup::Field NameSegment{RdsGroup::B, 0, 2};
// 2A/2B: the text's A/B flag and which characters block C/D carry.
constexpr RdsGroup::Field TextAbFlag{RdsGroup::B, 4, 1};
constexpr RdsGroup::Field TextSegment{RdsGroup::B, 0, 4};
// 4A: the Modified Julian Day (17 bits), the UTC hour (5) and minute, and
// the local offset in half hours with its sign.
constexpr RdsGroup::Field DayHighBits{RdsGroup::B, 0, 2};
constexpr RdsGroup::Field DayLowBits{RdsGroup::C, 1, 15};
constexpr RdsGroup::Field HourHighBit{RdsGroup::C, 0, 1};
constexpr RdsGroup::Field HourLowBits{RdsGroup::D, 12, 4};
constexpr RdsGroup::Field Minute{RdsGroup::D, 6, 6};
constexpr RdsGroup::Field OffsetIsNegative{RdsGroup::D, 5, 1};
constexpr RdsGroup::Field OffsetHalfHours{RdsGroup::D, 0, 5};
}  // namespace RdsField

inline int RdsGroup::typeCode() const { return static_cast<int>(get(RdsField::TypeCode)); }
inline bool RdsGroup::versionB() const { return get(RdsField::VersionB) != 0; }

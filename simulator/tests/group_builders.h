// Small builders for the groups the tests feed: each names what the group
// carries rather than its bit layout.
#pragma once

#include <string>
#include <vector>

#include "clock_time.h"
#include "rds_group.h"

inline RdsGroup groupOf(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    RdsGroup group;
    group.blocks = {a, b, c, d};
    group.received = {true, true, true, true};
    return group;
}

inline RdsGroup losing(RdsGroup group, RdsGroup::Block block)
{
    group.received[block] = false;
    group.blocks[block] = 0;
    return group;
}

inline uint16_t charsOf(const std::string &text, size_t at)
{
    auto c = [&](size_t i) { return static_cast<uint8_t>(i < text.size() ? text[i] : ' '); };
    return static_cast<uint16_t>(c(at) << 8 | c(at + 1));
}

// 0A: two characters of the station name at segment 0..3.
inline RdsGroup nameGroup(uint16_t pi, int segment, const std::string &name)
{
    return groupOf(pi, static_cast<uint16_t>(0x0000 | segment), 0xE0CD, charsOf(name, segment * 2));
}

inline std::vector<RdsGroup> nameCycle(uint16_t pi, const std::string &name)
{
    std::vector<RdsGroup> groups;
    for (int segment = 0; segment < 4; ++segment)
        groups.push_back(nameGroup(pi, segment, name));
    return groups;
}

// 2A: four characters of a 64-character text.
inline RdsGroup textGroupA(uint16_t pi, bool abFlag, int segment, const std::string &text)
{
    uint16_t b = static_cast<uint16_t>(0x2000 | (abFlag ? 0x10 : 0) | segment);
    return groupOf(pi, b, charsOf(text, segment * 4), charsOf(text, segment * 4 + 2));
}

// 2B: two characters of a 32-character text; block C repeats the PI.
inline RdsGroup textGroupB(uint16_t pi, bool abFlag, int segment, const std::string &text)
{
    uint16_t b = static_cast<uint16_t>(0x2800 | (abFlag ? 0x10 : 0) | segment);
    return groupOf(pi, b, pi, charsOf(text, segment * 2));
}

// Every segment of a text in order, as one pass of the broadcast sends it.
inline std::vector<RdsGroup> textPassA(uint16_t pi, bool abFlag, const std::string &text)
{
    std::vector<RdsGroup> groups;
    for (size_t segment = 0; segment * 4 < text.size(); ++segment)
        groups.push_back(textGroupA(pi, abFlag, static_cast<int>(segment), text));
    return groups;
}

// 4A from its fields.
inline RdsGroup clockGroup(uint16_t pi, const ClockFields &fields)
{
    int offset = fields.offsetHalfHours < 0 ? -fields.offsetHalfHours : fields.offsetHalfHours;
    uint16_t b = static_cast<uint16_t>(0x4000 | (fields.modifiedJulianDay >> 15 & 0x3));
    uint16_t c = static_cast<uint16_t>((fields.modifiedJulianDay & 0x7FFF) << 1 | (fields.utcHour >> 4 & 1));
    uint16_t d = static_cast<uint16_t>((fields.utcHour & 0xF) << 12 | (fields.utcMinute & 0x3F) << 6 |
                                       (fields.offsetHalfHours < 0 ? 0x20 : 0) | (offset & 0x1F));
    return groupOf(pi, b, c, d);
}

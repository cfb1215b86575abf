// A station's RDS encoder: turns a station name, radio texts and the clock
// into groups at a broadcast-like mix (station name and text interleaved,
// a clock group at each new minute, the odd group of another type).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "group_source.h"

struct EncoderSettings {
    uint16_t programmeId = 0;
    uint8_t programmeType = 0;
    std::string stationName;                  // RDS characters, at most 8; padded with spaces
    std::vector<std::string> radioTexts;      // RDS characters, at most 64 each
    std::optional<int> clockOffsetHalfHours;  // no clock groups when absent
    // How long each text stays on air before the next replaces it, in
    // passes of that text (1.5: a pass and half of the next), as stations
    // that rotate several texts send them; 0 for kMillisecondsPerText,
    // the pass in progress ending first.
    double passesPerText = 0;
    // Some stations change their text without toggling the A/B flag.
    bool abFlagChangesWithText = true;
    // Some send only the segments a text needs, without a carriage return.
    bool textEndMarker = true;
    // 2B instead of 2A: texts of at most 32 characters, two a group.
    bool textVersionB = false;
    // Some stations alternate names (their name, their frequency), each for
    // this many passes, from stationName on; empty for stationName alone.
    std::vector<std::string> moreStationNames;
    int passesPerName = 1;
};

class RdsEncoder : public GroupSource {
public:
    explicit RdsEncoder(EncoderSettings settings);
    RdsGroup next(int64_t sentAtMilliseconds) override;

    // How long one radio text stays on air before the next replaces it; the
    // change waits for the pass in progress to end.
    static constexpr int64_t kMillisecondsPerText = 12000;

private:
    RdsGroup stationNameGroup();
    RdsGroup radioTextGroup(int64_t sentAtMilliseconds);
    // Whether the text on air has had its time once the segment just sent.
    bool textTimeIsUp(int64_t sentAtMilliseconds, int segments) const;
    RdsGroup clockGroup(int64_t sentAtMilliseconds);
    RdsGroup programmeItemGroup();
    // A group of the type (version A) with the station's PI and programme type.
    RdsGroup groupOfType(int typeCode, uint16_t c, uint16_t d) const;

    EncoderSettings settings_;
    uint64_t groupsSent_ = 0;
    int stationNameSegment_ = 0;
    std::vector<std::string> names_;  // stationName, then moreStationNames, padded
    size_t nameIndex_ = 0;
    int namePasses_ = 0;  // of the name on air, since it came on
    int charsPerTextSegment_ = 4;
    size_t textIndex_ = 0;
    int textSegment_ = 0;
    int textSegmentsSent_ = 0;  // of the text on air, since it came on
    std::optional<int64_t> textOnAirSince_;
    bool abFlag_ = false;
    std::optional<int64_t> lastClockMinute_;
};

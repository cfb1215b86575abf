/*
 * Produces one RDS group per call, choosing between a clock group and a fixed ten-slot pattern of
 * name, text and other groups. The constructor first brings names and texts to lengths that divide
 * evenly into segments, and the group builders rely on that. Each builder reads its characters at
 * the current position and then moves its own counters, so a change of name, text or flag first
 * shows in a later group. Time comes only from the caller's millisecond argument.
 */
#include "rds_encoder.h"

#include <cmath>
#include <cstdlib>

#include "clock_time.h"

namespace {

// One pattern slot each; 0A and 2A alternate, 1A fills the tenth slot.
constexpr char kPattern[] = {'0', '2', '0', '2', '0', '2', '0', '2', '0', '1'};
constexpr int kPatternLength = sizeof kPattern;
constexpr uint16_t kNoAlternativeFrequencies = 0xE0CD;  // "no AF", filler
constexpr char kCarriageReturn = 0x0D;

RdsGroup allReceived(uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    RdsGroup group;
    group.blocks = {a, b, c, d};
    group.received = {true, true, true, true};
    return group;
}

// Positions past the end read as spaces. The cast to uint8_t keeps a character above 0x7F from
// sign-extending into the high byte; "AB" gives 0x4142.
uint16_t twoChars(const std::string &text, size_t at)
{
    auto charAt = [&](size_t i) { return static_cast<uint8_t>(i < text.size() ? text[i] : ' '); };
    return static_cast<uint16_t>(charAt(at) << 8 | charAt(at + 1));
}

}  // namespace

RdsEncoder::RdsEncoder(EncoderSettings settings) : settings_(std::move(settings))
{
    // Pads or cuts to exactly 8, so segments 0 to 3 cover the whole name.
    settings_.stationName.resize(8, ' ');
    names_.push_back(settings_.stationName);
    for (auto name : settings_.moreStationNames) {
        name.resize(8, ' ');
        names_.push_back(name);
    }
    charsPerTextSegment_ = settings_.textVersionB ? 2 : 4;
    auto longest = static_cast<size_t>(16 * charsPerTextSegment_);
    for (auto &text : settings_.radioTexts) {
        if (text.size() > longest)
            text.resize(longest);
        // A shorter text ends with a carriage return, padded to its segment.
        if (text.size() < longest) {
            if (settings_.textEndMarker)
                text += kCarriageReturn;
            auto perSegment = static_cast<size_t>(charsPerTextSegment_);
            // Rounds up to whole segments: "HELLO" with its carriage return is 6 characters, and
            // (6 + 3) / 4 * 4 makes 8.
            text.resize((text.size() + perSegment - 1) / perSegment * perSegment, ' ');
        }
    }
}

RdsGroup RdsEncoder::groupOfType(int typeCode, uint16_t c, uint16_t d) const
{
    // Block B starts at zero, which means version A; callers add the fields of their own type
    // afterwards.
    RdsGroup result = allReceived(settings_.programmeId, 0, c, d);
    result.set(RdsField::TypeCode, static_cast<unsigned>(typeCode));
    result.set(RdsField::ProgrammeType, settings_.programmeType);
    return result;
}

RdsGroup RdsEncoder::next(int64_t sentAtMilliseconds)
{
    int64_t minute = sentAtMilliseconds / 60000;
    // The clock goes out once a minute, after the first groups have let a
    // receiver lock on the station.
    bool clockDue = settings_.clockOffsetHalfHours && groupsSent_ >= 2 && lastClockMinute_ != minute;
    RdsGroup group;
    if (clockDue) {
        lastClockMinute_ = minute;
        group = clockGroup(sentAtMilliseconds);
    } else {
        char type = kPattern[groupsSent_ % kPatternLength];
        // radioTextGroup indexes the texts without checking, so it must not be reached when there
        // are none.
        if (type == '2' && settings_.radioTexts.empty())
            type = '0';
        group = type == '0'   ? stationNameGroup()
                : type == '2' ? radioTextGroup(sentAtMilliseconds)
                              : programmeItemGroup();
    }
    // Clock groups count too: one takes the place of the pattern slot it falls on, but no name or
    // text segment is skipped, as their counters stand still.
    ++groupsSent_;
    return group;
}

RdsGroup RdsEncoder::stationNameGroup()
{
    int segment = stationNameSegment_;
    stationNameSegment_ = (stationNameSegment_ + 1) % 4;
    RdsGroup name = groupOfType(0, kNoAlternativeFrequencies, twoChars(names_[nameIndex_], segment * 2));
    // The next name comes on at a pass's end, never within one.
    if (stationNameSegment_ == 0 && names_.size() > 1 && ++namePasses_ >= settings_.passesPerName) {
        namePasses_ = 0;
        nameIndex_ = (nameIndex_ + 1) % names_.size();
    }
    name.set(RdsField::NameSegment, static_cast<unsigned>(segment));
    return name;
}

RdsGroup RdsEncoder::radioTextGroup(int64_t sentAtMilliseconds)
{
    if (!textOnAirSince_)
        textOnAirSince_ = sentAtMilliseconds;
    // Text and segment are fixed here, before the counters below move on.
    const std::string &text = settings_.radioTexts[textIndex_];
    int segment = textSegment_;
    // 2B carries the PI again in block C and two characters in block D.
    RdsGroup part = settings_.textVersionB
                        ? groupOfType(2, settings_.programmeId, twoChars(text, static_cast<size_t>(segment) * 2))
                        : groupOfType(2, twoChars(text, segment * 4), twoChars(text, segment * 4 + 2));
    part.set(RdsField::VersionB, settings_.textVersionB ? 1 : 0);
    part.set(RdsField::TextAbFlag, abFlag_ ? 1 : 0);
    part.set(RdsField::TextSegment, static_cast<unsigned>(segment));

    // Exact, since the constructor left whole segments: 8 characters at 4 each are 2.
    int segments = static_cast<int>(text.size()) / charsPerTextSegment_;
    ++textSegmentsSent_;
    if (++textSegment_ == segments)
        textSegment_ = 0;
    if (settings_.radioTexts.size() > 1 && textTimeIsUp(sentAtMilliseconds, segments)) {
        textOnAirSince_ = sentAtMilliseconds;
        textIndex_ = (textIndex_ + 1) % settings_.radioTexts.size();
        textSegment_ = 0;
        textSegmentsSent_ = 0;
        if (settings_.abFlagChangesWithText)
            abFlag_ = !abFlag_;  // tells receivers to clear the old text
    }
    return part;
}

bool RdsEncoder::textTimeIsUp(int64_t sentAtMilliseconds, int segments) const
{
    // Counts segments, so the change may fall within a pass: 1.5 passes of 3 segments is 4.5,
    // rounded up to 5.
    if (settings_.passesPerText > 0)
        return textSegmentsSent_ >= static_cast<int>(std::ceil(settings_.passesPerText * segments));
    // The caller has already advanced textSegment_, so 0 means a pass just ended.
    return textSegment_ == 0 && sentAtMilliseconds - *textOnAirSince_ >= kMillisecondsPerText;
}

RdsGroup RdsEncoder::clockGroup(int64_t sentAtMilliseconds)
{
    // Rounds down before the epoch too: -1 ms becomes second -1, where plain division would give
    // 0.
    int64_t seconds = sentAtMilliseconds >= 0 ? sentAtMilliseconds / 1000 : (sentAtMilliseconds - 999) / 1000;
    ClockFields fields = fieldsFromUtc(seconds, *settings_.clockOffsetHalfHours);
    RdsGroup clock = groupOfType(4, 0, 0);
    // The day is split over two blocks: 60000 gives 1 here and 27232 in the low 15 bits, where
    // set() cuts off the rest.
    clock.set(RdsField::DayHighBits, fields.modifiedJulianDay >> 15);
    clock.set(RdsField::DayLowBits, fields.modifiedJulianDay);
    clock.set(RdsField::HourHighBit, static_cast<unsigned>(fields.utcHour >> 4));
    clock.set(RdsField::HourLowBits, static_cast<unsigned>(fields.utcHour));
    clock.set(RdsField::Minute, static_cast<unsigned>(fields.utcMinute));
    // Sign and magnitude are separate fields: -7 half hours is sent as 1 and 7.
    clock.set(RdsField::OffsetIsNegative, fields.offsetHalfHours < 0 ? 1 : 0);
    clock.set(RdsField::OffsetHalfHours, static_cast<unsigned>(std::abs(fields.offsetHalfHours)));
    return clock;
}

RdsGroup RdsEncoder::programmeItemGroup()
{
    // 1A: slow labelling and programme item number, which a display ignores.
    return groupOfType(1, 0x0000, 0x0000);
}

#include "rds_decoder.h"

#include "charset.h"

namespace {

// The two RDS characters of a block, high byte first.
void splitChars(uint16_t block, char *out)
{
    out[0] = static_cast<char>(block >> 8);
    out[1] = static_cast<char>(block & 0xFF);
}

}  // namespace

void RdsDecoder::reset()
{
    locked_ = false;
    lockedPi_ = 0;
    candidatePi_.reset();
    nameAssembler_.clear();
    radioTextA_.text.reset();
    radioTextA_.abFlag.reset();
    radioTextB_.text.reset();
    radioTextB_.abFlag.reset();
    radioTextFromB_ = false;
    stationName_.reset();
    radioText_.reset();
    clockTime_.reset();
}

bool RdsDecoder::acceptProgrammeId(const RdsGroup &group)
{
    std::optional<uint16_t> pi;
    if (group.has(RdsGroup::A))
        pi = group[RdsGroup::A];
    else if (group.has(RdsGroup::B) && group.versionB() && group.has(RdsGroup::C))
        pi = group[RdsGroup::C];

    // A group whose PI was lost still belongs to the station we are locked on.
    if (!pi)
        return locked_;
    if (*pi == 0)
        return false;
    if (locked_ && *pi == lockedPi_) {
        candidatePi_.reset();
        return true;
    }
    if (candidatePi_ == pi) {
        // Confirmed twice in a row: a new station, whose data starts afresh.
        bool changed = locked_;
        if (changed)
            reset();
        locked_ = true;
        lockedPi_ = *pi;
        candidatePi_.reset();
        return true;
    }
    candidatePi_ = pi;
    return false;
}

void RdsDecoder::unknownGroup()
{
    nameAssembler_.unknownGroup();
    radioTextA_.text.unknownGroup();
    radioTextB_.text.unknownGroup();
}

unsigned RdsDecoder::feed(const RdsGroup &group)
{
    if (!acceptProgrammeId(group) || !group.has(RdsGroup::B)) {
        // Lost, or not the station's (a stray PI may be one of its groups
        // damaged beyond notice): any of its segments may have gone by.
        if (locked_)
            unknownGroup();
        return Nothing;
    }
    switch (group.typeCode()) {
    case 0:
        return decodeStationName(group);
    case 2:
        return decodeRadioText(group);
    case 4:
        return group.versionB() ? Nothing : decodeClock(group);
    default:
        return Nothing;
    }
}

unsigned RdsDecoder::decodeStationName(const RdsGroup &group)
{
    int segment = static_cast<int>(group.get(RdsField::NameSegment));
    char chars[2];
    splitChars(group[RdsGroup::D], chars);
    if (!nameAssembler_.segment(segment, group.has(RdsGroup::D) ? chars : nullptr))
        return Nothing;
    stationName_ = rdsToUtf16(nameAssembler_.name());
    return StationName;
}

unsigned RdsDecoder::decodeRadioText(const RdsGroup &group)
{
    bool versionB = group.versionB();
    RadioTextChannel &channel = versionB ? radioTextB_ : radioTextA_;
    bool abFlag = group.get(RdsField::TextAbFlag) != 0;
    unsigned published = Nothing;
    if (channel.abFlag && *channel.abFlag != abFlag) {
        // The broadcaster announces a new text: the old one is gone, unless
        // it had no end and its run, ended here, came twice.
        if (channel.text.flagChanged()) {
            radioText_ = rdsToUtf16(channel.text.text());
            radioTextFromB_ = versionB;
            published = RadioText;
        } else if (radioTextFromB_ == versionB) {
            radioText_.reset();
        }
    }
    channel.abFlag = abFlag;

    // 2A carries four characters in blocks C and D, 2B two in block D.
    char chars[4];
    bool whole = group.has(RdsGroup::D) && (versionB || group.has(RdsGroup::C));
    if (versionB) {
        splitChars(group[RdsGroup::D], chars);
    } else {
        splitChars(group[RdsGroup::C], chars);
        splitChars(group[RdsGroup::D], chars + 2);
    }

    int segment = static_cast<int>(group.get(RdsField::TextSegment));
    if (!channel.text.segment(segment, whole ? chars : nullptr))
        return published;
    radioText_ = rdsToUtf16(channel.text.text());
    radioTextFromB_ = versionB;
    return RadioText;
}

unsigned RdsDecoder::decodeClock(const RdsGroup &group)
{
    if (!group.has(RdsGroup::C) || !group.has(RdsGroup::D))
        return Nothing;
    ClockFields fields;
    fields.modifiedJulianDay = group.get(RdsField::DayHighBits) << 15 | group.get(RdsField::DayLowBits);
    fields.utcHour = static_cast<int>(group.get(RdsField::HourHighBit) << 4 | group.get(RdsField::HourLowBits));
    fields.utcMinute = static_cast<int>(group.get(RdsField::Minute));
    int halfHours = static_cast<int>(group.get(RdsField::OffsetHalfHours));
    fields.offsetHalfHours = group.get(RdsField::OffsetIsNegative) ? -halfHours : halfHours;
    auto time = localTimeFromFields(fields);
    if (!time)
        return Nothing;
    clockTime_ = time;
    return Clock;
}

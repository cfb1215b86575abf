#include "rds_decoder.h"

#include <algorithm>

#include "charset.h"

namespace {

constexpr char kCarriageReturn = 0x0D;

void splitChars(uint16_t block, char *out)
{
    out[0] = static_cast<char>(block >> 8);
    out[1] = static_cast<char>(block & 0xFF);
}

} // namespace

void RdsDecoder::SegmentedText::clear()
{
    chars_.fill(' ');
    nextSegment_ = -1;
}

std::optional<std::string> RdsDecoder::SegmentedText::add(int segment, const char *chars)
{
    size_t start = static_cast<size_t>(segment) * charsPerSegment_;
    if (start >= length_) return std::nullopt;
    // Some encoders send each segment twice: the same characters again do
    // not break the pass, different ones mean another text has begun.
    if (segment != 0 && segment == nextSegment_ - 1) {
        if (std::equal(chars, chars + charsPerSegment_, chars_.begin() + static_cast<std::ptrdiff_t>(start)))
            return std::nullopt;
        nextSegment_ = -1;
        return std::nullopt;
    }
    if (segment != 0 && segment != nextSegment_) {
        nextSegment_ = -1;
        return std::nullopt;
    }
    for (size_t i = 0; i < charsPerSegment_; ++i) {
        chars_[start + i] = chars[i];
        if (endsAtCarriageReturn_ && chars[i] == kCarriageReturn) {
            nextSegment_ = -1;
            return std::string(chars_.data(), start + i);
        }
    }
    if (start + charsPerSegment_ == length_) {
        nextSegment_ = -1;
        return std::string(chars_.data(), length_);
    }
    nextSegment_ = segment + 1;
    return std::nullopt;
}

void RdsDecoder::reset()
{
    locked_ = false;
    lockedPi_ = 0;
    candidatePi_.reset();
    stationNameText_.clear();
    radioTextA_ = RadioTextChannel{SegmentedText{64, 4, true}, std::nullopt};
    radioTextB_ = RadioTextChannel{SegmentedText{32, 2, true}, std::nullopt};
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
    if (!pi) return locked_;
    if (locked_ && *pi == lockedPi_) {
        candidatePi_.reset();
        return true;
    }
    if (candidatePi_ == pi) {
        // Confirmed twice in a row: a new station, whose data starts afresh.
        bool changed = locked_;
        if (changed) reset();
        locked_ = true;
        lockedPi_ = *pi;
        candidatePi_.reset();
        return true;
    }
    candidatePi_ = pi;
    return false;
}

unsigned RdsDecoder::feed(const RdsGroup &group)
{
    if (!acceptProgrammeId(group) || !group.has(RdsGroup::B)) return Nothing;
    switch (group.typeCode()) {
    case 0: return decodeStationName(group);
    case 2: return decodeRadioText(group);
    case 4: return group.versionB() ? Nothing : decodeClock(group);
    default: return Nothing;
    }
}

unsigned RdsDecoder::decodeStationName(const RdsGroup &group)
{
    if (!group.has(RdsGroup::D)) return Nothing;
    char chars[2];
    splitChars(group[RdsGroup::D], chars);
    auto name = stationNameText_.add(group[RdsGroup::B] & 0x3, chars);
    if (!name) return Nothing;
    stationName_ = rdsToUtf16(*name);
    return StationName;
}

unsigned RdsDecoder::decodeRadioText(const RdsGroup &group)
{
    bool versionB = group.versionB();
    RadioTextChannel &channel = versionB ? radioTextB_ : radioTextA_;
    bool abFlag = (group[RdsGroup::B] >> 4) & 1;
    if (channel.abFlag && *channel.abFlag != abFlag) {
        // The broadcaster announces a new text: the old one is gone.
        channel.text.clear();
        if (radioTextFromB_ == versionB) radioText_.reset();
    }
    channel.abFlag = abFlag;

    char chars[4];
    bool complete = versionB ? group.has(RdsGroup::D) : group.has(RdsGroup::C) && group.has(RdsGroup::D);
    if (!complete) return Nothing;
    if (versionB) {
        splitChars(group[RdsGroup::D], chars);
    } else {
        splitChars(group[RdsGroup::C], chars);
        splitChars(group[RdsGroup::D], chars + 2);
    }
    auto text = channel.text.add(group[RdsGroup::B] & 0xF, chars);
    if (!text) return Nothing;
    radioText_ = rdsToUtf16(*text);
    radioTextFromB_ = versionB;
    return RadioText;
}

unsigned RdsDecoder::decodeClock(const RdsGroup &group)
{
    if (!group.has(RdsGroup::C) || !group.has(RdsGroup::D)) return Nothing;
    uint16_t b = group[RdsGroup::B], c = group[RdsGroup::C], d = group[RdsGroup::D];
    ClockFields fields;
    fields.modifiedJulianDay = static_cast<uint32_t>(b & 0x3) << 15 | c >> 1;
    fields.utcHour = (c & 1) << 4 | d >> 12;
    fields.utcMinute = d >> 6 & 0x3F;
    int halfHours = d & 0x1F;
    fields.offsetHalfHours = (d & 0x20) ? -halfHours : halfHours;
    auto time = localTimeFromFields(fields);
    if (!time) return Nothing;
    clockTime_ = time;
    return Clock;
}

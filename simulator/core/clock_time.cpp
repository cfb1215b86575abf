/*
 * Converts between UTC moments, the fields of a clock group and local calendar time, in whole
 * numbers throughout. Both directions go through a count of days since 1970, shifted by
 * kMjdOfUnixEpoch to reach the Modified Julian Day. Only localTimeFromFields checks its input.
 */
#include "clock_time.h"

namespace {

constexpr int64_t kMjdOfUnixEpoch = 40587;  // 1970-01-01
constexpr int kLargestOffsetHalfHours = 28;

int64_t floorDiv(int64_t value, int64_t divisor)
{
    int64_t quotient = value / divisor;
    // Division in C++ rounds towards zero, so -1 / 1440 gives 0; moments before 1970 need -1, the
    // day before.
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

}  // namespace

// Howard Hinnant's days_from_civil / civil_from_days: eras of 400 years.
int64_t daysFromCivil(int year, int month, int day)
{
    int64_t y = month <= 2 ? year - 1 : year;
    int64_t era = floorDiv(y, 400);
    int64_t yearOfEra = y - era * 400;
    // The year starts in March here, which puts the leap day at its end, where it shifts no other
    // month. April is month 1: (153 + 2) / 5 = 31 days after 1 March.
    int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(int64_t days, int &year, int &month, int &day)
{
    days += 719468;
    int64_t era = floorDiv(days, 146097);
    int64_t dayOfEra = days - era * 146097;
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

std::optional<ClockTime> localTimeFromFields(const ClockFields &fields)
{
    static const int64_t firstDay = daysFromCivil(1900, 3, 1) + kMjdOfUnixEpoch;
    static const int64_t lastDay = daysFromCivil(2100, 2, 28) + kMjdOfUnixEpoch;
    if (fields.utcHour < 0 || fields.utcHour > 23)
        return std::nullopt;
    if (fields.utcMinute < 0 || fields.utcMinute > 59)
        return std::nullopt;
    if (fields.offsetHalfHours < -kLargestOffsetHalfHours || fields.offsetHalfHours > kLargestOffsetHalfHours)
        return std::nullopt;
    int64_t mjd = fields.modifiedJulianDay;
    if (mjd < firstDay || mjd > lastDay)
        return std::nullopt;

    int offsetMinutes = fields.offsetHalfHours * 30;
    // Adding the offset before splitting lets the date roll over: 23:30 UTC with +2 half hours is
    // 1410 + 60 = 1470 minutes, so 00:30 on the next day.
    int64_t localMinutes = (mjd - kMjdOfUnixEpoch) * 1440 + fields.utcHour * 60 + fields.utcMinute + offsetMinutes;
    ClockTime time;
    civilFromDays(floorDiv(localMinutes, 1440), time.year, time.month, time.day);
    int64_t minuteOfDay = localMinutes - floorDiv(localMinutes, 1440) * 1440;
    time.hour = static_cast<int>(minuteOfDay / 60);
    time.minute = static_cast<int>(minuteOfDay % 60);
    time.offsetMinutes = offsetMinutes;
    return time;
}

ClockFields fieldsFromUtc(int64_t unixSeconds, int offsetHalfHours)
{
    int64_t minutes = floorDiv(unixSeconds, 60);
    int64_t days = floorDiv(minutes, 1440);
    int64_t minuteOfDay = minutes - days * 1440;
    ClockFields fields;
    // The mask keeps the 17 bits the group has room for. Second 0 gives day 40587, second -1 gives
    // 40586 at 23:59.
    fields.modifiedJulianDay = static_cast<uint32_t>((days + kMjdOfUnixEpoch) & 0x1FFFF);
    fields.utcHour = static_cast<int>(minuteOfDay / 60);
    fields.utcMinute = static_cast<int>(minuteOfDay % 60);
    fields.offsetHalfHours = offsetHalfHours;
    return fields;
}

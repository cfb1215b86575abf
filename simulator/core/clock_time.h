// RDS clock time (group 4A): the broadcast carries the UTC date as a Modified
// Julian Day, UTC hour and minute, and the local offset in half hours.
#pragma once

#include <cstdint>
#include <optional>

// A local date and time, as a listener's display shows it.
struct ClockTime {
    int year = 0;
    int month = 0;          // 1..12
    int day = 0;            // 1..31
    int hour = 0;           // 0..23
    int minute = 0;         // 0..59
    int offsetMinutes = 0;  // local time minus UTC

    bool operator==(const ClockTime &other) const
    {
        return year == other.year && month == other.month && day == other.day && hour == other.hour &&
               minute == other.minute && offsetMinutes == other.offsetMinutes;
    }
};

// What a 4A group carries, before any checking.
struct ClockFields {
    uint32_t modifiedJulianDay = 0;  // 17 bits
    int utcHour = 0;                 // 5 bits
    int utcMinute = 0;               // 6 bits
    int offsetHalfHours = 0;         // signed, from a sign bit and 5 bits
};

// The local time, or nothing when a field is impossible: hour above 23,
// minute above 59, an offset beyond 14 hours, or a day outside the years
// 1900-03-01..2100-02-28 in which the standard day count is defined.
std::optional<ClockTime> localTimeFromFields(const ClockFields &fields);

// The fields a broadcaster sends for a UTC moment (seconds since 1970) with
// the given local offset; seconds within the minute are dropped.
ClockFields fieldsFromUtc(int64_t unixSeconds, int offsetHalfHours);

// Days since 1970-01-01 for a civil date, and back: exact in integers.
int64_t daysFromCivil(int year, int month, int day);
void civilFromDays(int64_t days, int &year, int &month, int &day);

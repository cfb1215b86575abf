/*
 * Checks the conversion of RDS clock fields, a Modified Julian Day with UTC time and an offset in
 * half hours, to local time, and the day arithmetic beneath it. Fixed dates and offsets come
 * first, then round trips from UTC seconds and over a long run of days.
 */
#include "clock_time.h"

#include <gtest/gtest.h>

namespace {

struct DayCase {
    uint32_t mjd;
    int year, month, day;
};

class ModifiedJulianDay : public ::testing::TestWithParam<DayCase> {};

TEST_P(ModifiedJulianDay, ConvertsToTheCivilDate)
{
    // With time and offset zero, the result is the date of the day number itself.
    auto time = localTimeFromFields({GetParam().mjd, 0, 0, 0});
    ASSERT_TRUE(time);
    EXPECT_EQ(time->year, GetParam().year);
    EXPECT_EQ(time->month, GetParam().month);
    EXPECT_EQ(time->day, GetParam().day);
}

INSTANTIATE_TEST_SUITE_P(Days, ModifiedJulianDay,
                         ::testing::Values(DayCase{15079, 1900, 3, 1},  // first day the count is defined
                                           DayCase{45218, 1982, 9, 6},  // the standard's worked example
                                           DayCase{40587, 1970, 1, 1},
                                           DayCase{51603, 2000, 2, 29},  // leap day of a century year
                                           DayCase{61390, 2026, 12, 16}, DayCase{88127, 2100, 2, 28}));  // last day

struct LocalCase {
    const char *label;
    // Day number, UTC hour, UTC minute, offset in half hours; the expected time ends with the
    // offset in minutes.
    ClockFields fields;
    ClockTime expected;
};

class LocalTime : public ::testing::TestWithParam<LocalCase> {};

TEST_P(LocalTime, AppliesTheOffsetAcrossDayMonthAndYear)
{
    EXPECT_EQ(localTimeFromFields(GetParam().fields), GetParam().expected);
}

// Day 61405 is 31 December 2026: 23:45 plus four half hours is 25:45, so 01:45 on 1 January. A day
// later, 00:15 less five hours falls back to 19:15 on 31 December.
INSTANTIATE_TEST_SUITE_P(Offsets, LocalTime,
                         ::testing::Values(LocalCase{"SameDay", {61390, 7, 30, 2}, {2026, 12, 16, 8, 30, 60}},
                                           LocalCase{"IntoNextYear", {61405, 23, 45, 4}, {2027, 1, 1, 1, 45, 120}},
                                           LocalCase{
                                               "BackIntoLastYear", {61406, 0, 15, -10}, {2026, 12, 31, 19, 15, -300}},
                                           LocalCase{"HalfHourOffset", {61390, 10, 0, 11}, {2026, 12, 16, 15, 30, 330}},
                                           LocalCase{"LargestOffset", {61390, 12, 0, 28}, {2026, 12, 17, 2, 0, 840}}),
                         [](const ::testing::TestParamInfo<LocalCase> &info) { return info.param.label; });

TEST(ClockFieldsFromUtc, RoundTripsThroughLocalTime)
{
    // 2026-12-16 07:30:59 UTC; the seconds are dropped.
    int64_t seconds = (daysFromCivil(2026, 12, 16) * 1440 + 7 * 60 + 30) * 60 + 59;
    // The offset is only stored here: the fields keep 07:30 UTC, and the two half hours are added
    // on the way back, giving 08:30.
    ClockFields fields = fieldsFromUtc(seconds, 2);
    EXPECT_EQ(fields.modifiedJulianDay, 61390u);
    EXPECT_EQ(fields.utcHour, 7);
    EXPECT_EQ(fields.utcMinute, 30);
    ClockTime expected{2026, 12, 16, 8, 30, 60};
    EXPECT_EQ(localTimeFromFields(fields), expected);
}

// Four hundred years hold one full cycle of the Gregorian leap rules, and steps of 13 days visit
// every month.
TEST(CivilDays, RoundTripOverFourCenturies)
{
    for (int64_t days = daysFromCivil(1900, 1, 1); days <= daysFromCivil(2300, 1, 1); days += 13) {
        SCOPED_TRACE("day " + std::to_string(days));
        int year, month, day;
        civilFromDays(days, year, month, day);
        ASSERT_EQ(daysFromCivil(year, month, day), days);
        // The round trip alone would also pass if both functions agreed on an impossible date.
        ASSERT_GE(month, 1);
        ASSERT_LE(month, 12);
        ASSERT_GE(day, 1);
        ASSERT_LE(day, 31);
    }
}

}  // namespace

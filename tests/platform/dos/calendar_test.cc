// Calendar arithmetic: known dates as day numbers, month lengths in leap and
// century years, and every day of four centuries there and back.
#include "platform/dos/calendar.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

// Checks the conversions between dates and day numbers in both directions, first on fixed rows,
// then by a walk in which each date must follow from the one before, with DaysInMonth deciding
// where a month may end.
TEST(Calendar, KnownDatesAndMonthLengths) {
  // Day 0 is 1 January 1970 and earlier days are negative. The row for 1 March 1900 lies 59 days
  // (31 + 28) after 1 January, so it fails if that year gets a 29 February.
  const struct {
    int year, month, day;
    int64_t days;
  } dates[] = {{1970, 1, 1, 0},      {1969, 12, 31, -1},   {2000, 2, 29, 11016},
               {2000, 3, 1, 11017},  {1900, 3, 1, -25508}, {0, 1, 1, -719528},
               {9999, 12, 31, 2932896}};
  for (const auto& d : dates) {
    EXPECT_EQ(DaysFromCivil(d.year, d.month, d.day), d.days) << d.year << "-" << d.month;
    const Date back = CivilFromDays(d.days);
    EXPECT_EQ(back.year, d.year);
    EXPECT_EQ(back.month, d.month);
    EXPECT_EQ(back.day, d.day);
  }
  EXPECT_EQ(DaysInMonth(2000, 2), 29);  // divisible by 400
  EXPECT_EQ(DaysInMonth(1900, 2), 28);  // a century
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2023, 2), 28);
  EXPECT_EQ(DaysInMonth(2023, 4), 30);
  EXPECT_EQ(DaysInMonth(2023, 12), 31);
}

TEST(Calendar, EveryDayOfFourCenturiesFollowsTheOneBefore) {
  // Starts at 31 December 1799, so the first pass is already checked as a year step.
  Date prev = CivilFromDays(DaysFromCivil(1800, 1, 1) - 1);
  for (int64_t n = DaysFromCivil(1800, 1, 1); n < DaysFromCivil(2200, 1, 1); ++n) {
    const Date d = CivilFromDays(n);
    ASSERT_EQ(DaysFromCivil(d.year, d.month, d.day), n);
    const bool next_day = d.year == prev.year && d.month == prev.month && d.day == prev.day + 1;
    // 28 February 1900 to 1 March passes only because DaysInMonth(1900, 2) is 28.
    const bool next_month = d.year == prev.year && d.month == prev.month + 1 && d.day == 1 &&
                            prev.day == DaysInMonth(prev.year, prev.month);
    const bool next_year = d.year == prev.year + 1 && d.month == 1 && d.day == 1 &&
                           prev.month == 12 && prev.day == 31;
    ASSERT_TRUE(next_day || next_month || next_year) << d.year << "-" << d.month << "-" << d.day;
    prev = d;
  }
}

}  // namespace
}  // namespace dos

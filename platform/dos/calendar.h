// The proleptic Gregorian calendar: leap years, month lengths, and dates as
// a count of days from 1970-01-01 and back. One place for the clock, the
// logoff time of a drop file, the command line's dates and the usage report.
#pragma once

#include <cstdint>

#include "platform/dos/clock.h"

namespace dos {

bool LeapYear(int64_t year);
// The days of `month` (1-12) in `year`.
int DaysInMonth(int64_t year, int month);
// Days from 1970-01-01 to the date (negative before it).
int64_t DaysFromCivil(int64_t year, int month, int day);
// The date `days` after 1970-01-01.
Date CivilFromDays(int64_t days);

}  // namespace dos

// Dates: values as days since 30 December 1899, the calendar across leap
// years and month ends, parts, spans, comparisons and the string forms in
// the C locale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "code/Code_Function.h"

namespace {

// Wraps a double as an interpreter real, so the case tables below stay short.
RValue R(double v) { return RValue::Real(v); }

// Calls a built-in by name with no self or other instance and returns what the handler stored in
// result; an unknown name fails the expectation and returns a default RValue without calling
// anything.
RValue Call(const char* name, std::vector<RValue> args) {
  const int id = BuiltinFunctionIndex(name);
  EXPECT_GE(id, 0) << name;
  RValue result;
  if (id < 0) return result;
  // argc is taken before the resize, so the handler sees only the arguments given. The padding to
  // 16 slots keeps any read of a later slot inside the vector's storage.
  const int argc = static_cast<int>(args.size());
  args.resize(16);
  BuiltinFunction(id).handler(nullptr, nullptr, argc, result, args.data());
  return result;
}

// Dates used as expected values are built through the same built-ins under test, so the tables
// compare one function's result with another's.
double Date(int y, int m, int d) { return Call("date_create_date", {R(y), R(m), R(d)}).real; }
double DateTime(int y, int m, int d, int h, int mi, int s) {
  return Call("date_create_datetime", {R(y), R(m), R(d), R(h), R(mi), R(s)}).real;
}

// One table row: the function name, its arguments and the real it should return.
struct Case {
  const char* name;
  std::vector<RValue> args;
  double expected;
};

// Every row must give a real within 1e-9 of the expected value. The failure message prints the
// first argument's real, so every row needs at least one argument.
void ExpectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const RValue v = Call(c.name, c.args);
    EXPECT_FALSE(v.IsString()) << c.name;
    EXPECT_NEAR(v.real, c.expected, 1e-9) << c.name << "(" << c.args[0].real << ")";
  }
}

// A time of day is a fraction of 86400 seconds: 06:00 adds 0.25 and 18:00 is 0.75. 24:00:00 is
// accepted as one whole day, but one second past it is rejected with 0. 29 February counts only in
// leap years, so 1900 is refused and 2020 accepted, and years run up to 9999.
TEST(Dates, ValuesCountDaysFromTheEpoch) {
  ExpectAll({
      {"date_create_date", {R(1899), R(12), R(30)}, 0},
      {"date_create_date", {R(1900), R(1), R(1)}, 2},
      {"date_create_date", {R(2000), R(1), R(1)}, 36526},
      {"date_create_date", {R(1800), R(1), R(1)}, -36522},
      // Before the epoch the time of day counts away from it.
      {"date_create_datetime", {R(1800), R(1), R(1), R(12), R(0), R(0)}, -36522.5},
      {"date_create_datetime", {R(2000), R(1), R(1), R(6), R(0), R(0)}, 36526.25},
      {"date_create_time", {R(18), R(0), R(0)}, 0.75},
      {"date_create_time", {R(24), R(0), R(0)}, 1},
      // Invalid parts leave the result at 0.
      {"date_create_time", {R(24), R(0), R(1)}, 0},
      {"date_create_date", {R(2021), R(2), R(29)}, 0},
      {"date_create_date", {R(0), R(1), R(1)}, 0},
      {"date_create_datetime", {R(2000), R(1), R(1), R(12), R(60), R(0)}, 0},
      {"date_valid_date", {R(2020), R(2), R(29)}, 1},
      {"date_valid_date", {R(1900), R(2), R(29)}, 0},
      {"date_valid_date", {R(9999), R(12), R(31)}, 1},
      {"date_valid_date", {R(10000), R(1), R(1)}, 0},
      {"date_valid_date", {R(2000), R(13), R(1)}, 0},
      {"date_valid_date", {R(2000), R(4), R(31)}, 0},
      {"date_valid_time", {R(23), R(59), R(59)}, 1},
      {"date_valid_time", {R(-1), R(0), R(0)}, 0},
      {"date_valid_datetime", {R(2000), R(1), R(1), R(24), R(0), R(0)}, 1},
      {"date_valid_datetime", {R(2000), R(1), R(32), R(0), R(0), R(0)}, 0},
  });
}

// Month and year steps clamp the day to the target month's length and keep the time of day, so 31
// January plus one month is 28 February in 2021 but 29 February in 2020. Day, hour, minute and
// second steps add plain fractions of a day, so 36 hours adds 1.5.
TEST(Dates, IncrementsKeepToTheCalendar) {
  const double jan31 = DateTime(2021, 1, 31, 10, 30, 0);
  ExpectAll({
      {"date_inc_month", {R(jan31), R(1)}, DateTime(2021, 2, 28, 10, 30, 0)},
      {"date_inc_month", {R(Date(2020, 1, 31)), R(1)}, Date(2020, 2, 29)},
      {"date_inc_month", {R(Date(2020, 3, 31)), R(-1)}, Date(2020, 2, 29)},
      {"date_inc_month", {R(Date(2020, 11, 15)), R(3)}, Date(2021, 2, 15)},
      {"date_inc_month", {R(Date(2020, 2, 15)), R(-14)}, Date(2018, 12, 15)},
      {"date_inc_year", {R(Date(2020, 2, 29)), R(1)}, Date(2021, 2, 28)},
      {"date_inc_year", {R(Date(2020, 2, 29)), R(4)}, Date(2024, 2, 29)},
      {"date_inc_week", {R(Date(2020, 12, 28)), R(1)}, Date(2021, 1, 4)},
      {"date_inc_day", {R(Date(2020, 2, 28)), R(1)}, Date(2020, 2, 29)},
      {"date_inc_day", {R(Date(2021, 2, 28)), R(1)}, Date(2021, 3, 1)},
      {"date_inc_hour", {R(Date(2020, 1, 1)), R(36)}, Date(2020, 1, 2) + 0.5},
      {"date_inc_minute", {R(0), R(90)}, 90.0 / 1440},
      {"date_inc_second", {R(0), R(-1)}, -1.0 / 86400},
      // A month step that leaves the calendar changes nothing.
      {"date_inc_month", {R(Date(9999, 12, 1)), R(1)}, Date(9999, 12, 1)},
  });
}

// 23:59:59 on 29 February 2000 checks that no part rounds up into the next day. The day of year
// counts from 1, so 29 February is 31 + 29 = 60. The year counts are whole units since the year
// began: 2 January 01:01:01 is 24 + 1 = 25 hours, 25 * 60 + 1 = 1501 minutes and 1501 * 60 + 1 =
// 90061 seconds.
TEST(Dates, PartsOfAValue) {
  const double late = DateTime(2000, 2, 29, 23, 59, 59);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ExpectAll({
      {"date_get_year", {R(late)}, 2000},
      {"date_get_month", {R(late)}, 2},
      {"date_get_day", {R(late)}, 29},
      {"date_get_hour", {R(late)}, 23},
      {"date_get_minute", {R(late)}, 59},
      {"date_get_second", {R(late)}, 59},
      {"date_get_day_of_year", {R(late)}, 60},
      {"date_get_day_of_year", {R(Date(2020, 12, 31))}, 366},
      {"date_get_day_of_year", {R(Date(2021, 12, 31))}, 365},
      {"date_get_hour_of_year", {R(DateTime(2020, 1, 2, 1, 1, 1))}, 25},
      {"date_get_minute_of_year", {R(DateTime(2020, 1, 2, 1, 1, 1))}, 1501},
      {"date_get_second_of_year", {R(DateTime(2020, 1, 2, 1, 1, 1))}, 90061},
      {"date_get_year", {R(DateTime(1800, 1, 1, 12, 0, 0))}, 1800},
      {"date_get_hour", {R(DateTime(1800, 1, 1, 12, 0, 0))}, 12},
      // 1 Sunday .. 7 Saturday.
      {"date_get_weekday", {R(0)}, 7},
      {"date_get_weekday", {R(Date(2026, 12, 13))}, 1},
      {"date_get_weekday", {R(Date(2026, 12, 15))}, 3},
      {"date_get_weekday", {R(Date(1800, 1, 1))}, 4},
      // ISO 8601 weeks, across the turn of the year.
      {"date_get_week", {R(Date(2021, 1, 1))}, 53},
      {"date_get_week", {R(Date(2021, 1, 4))}, 1},
      {"date_get_week", {R(Date(2024, 12, 30))}, 1},
      {"date_get_week", {R(Date(2026, 12, 31))}, 53},
      {"date_get_week", {R(Date(2023, 6, 15))}, 24},
      {"date_days_in_month", {R(Date(2000, 2, 10))}, 29},
      {"date_days_in_month", {R(Date(1900, 2, 10))}, 28},
      {"date_days_in_month", {R(Date(2021, 4, 10))}, 30},
      {"date_days_in_year", {R(Date(2100, 6, 1))}, 365},
      {"date_days_in_year", {R(Date(2024, 6, 1))}, 366},
      {"date_leap_year", {R(Date(2000, 1, 1))}, 1},
      {"date_leap_year", {R(Date(1900, 1, 1))}, 0},
      {"date_leap_year", {R(Date(2023, 1, 1))}, 0},
      {"date_date_of", {R(late)}, Date(2000, 2, 29)},
      {"date_time_of", {R(Date(2000, 1, 1) + 0.25)}, 0.25},
      // Values outside the calendar have no parts.
      {"date_get_year", {R(nan)}, 0},
      {"date_get_month", {R(1e300)}, 0},
      {"date_get_week", {R(-1e9)}, 0},
      {"date_days_in_month", {R(std::numeric_limits<double>::infinity())}, 0},
  });
}

// Spans are absolute differences in their unit, so 1.5 days is 36 hours either way round, with a
// month taken as 30.4375 days and a year as 365.25. compare_date looks only at the day: d is noon,
// so d + 0.4 is still the same day. compare_time looks only at the fraction: d + 0.1 has fraction
// 0.6 and d - 0.6 has 0.9, so the result is -1. Values 0.1 ms apart compare equal as datetimes.
TEST(Dates, SpansAndComparisons) {
  const double d = DateTime(2020, 2, 28, 12, 0, 0);
  ExpectAll({
      {"date_day_span", {R(d), R(d + 1.5)}, 1.5},
      {"date_day_span", {R(d + 1.5), R(d)}, 1.5},
      {"date_hour_span", {R(d), R(d + 1.5)}, 36},
      {"date_minute_span", {R(d), R(d + 1.5)}, 2160},
      {"date_second_span", {R(d), R(d + 1.5)}, 129600},
      {"date_week_span", {R(d), R(d + 14)}, 2},
      {"date_month_span", {R(d), R(d + 30.4375)}, 1},
      {"date_year_span", {R(Date(2000, 1, 1)), R(Date(2004, 1, 1))}, 1461 / 365.25},
      {"date_compare_datetime", {R(d), R(d + 0.5)}, -1},
      {"date_compare_datetime", {R(d + 0.5), R(d)}, 1},
      {"date_compare_datetime", {R(d), R(d + 0.1 / 86400000)}, 0},
      {"date_compare_date", {R(d), R(d + 0.4)}, 0},
      {"date_compare_date", {R(d), R(d + 1)}, -1},
      {"date_compare_time", {R(d), R(d + 3)}, 0},
      {"date_compare_time", {R(d + 0.1), R(d - 0.6)}, -1},
  });
}

// The clock is read several times. current_date must be a whole day that is not after now, and
// current_time must lie in [0, 1).
TEST(Dates, NowIsToday) {
  const double now = Call("date_current_datetime", {}).real;
  const double today = Call("date_current_date", {}).real;
  EXPECT_EQ(today, std::trunc(today));
  EXPECT_GE(now, today);
  EXPECT_LT(now - today, 1.0 + 1e-6);  // unless midnight passed in between
  EXPECT_EQ(Call("date_is_today", {R(now)}).real, 1);
  EXPECT_EQ(Call("date_is_today", {R(today - 1)}).real, 0);
  const double time = Call("date_current_time", {}).real;
  EXPECT_GE(time, 0);
  EXPECT_LT(time, 1);
}

// LC_ALL is set before any string form is made, since a locale read earlier in the process would
// not see it.
TEST(Dates, StringFormsInTheCLocale) {
  // The regional forms come from the environment's locale, read once.
  setenv("LC_ALL", "C", 1);
  const double d = DateTime(2026, 3, 5, 9, 5, 7);
  // In the C locale the date form is month/day/two-digit year, so 5 March 2026 prints 03/05/26,
  // and the time pads each field to two digits. A NaN value has no date, so it prints an empty
  // string.
  EXPECT_EQ(Call("date_date_string", {R(d)}).str.str(), "03/05/26");
  EXPECT_EQ(Call("date_time_string", {R(d)}).str.str(), "09:05:07");
  EXPECT_EQ(Call("date_datetime_string", {R(d)}).str.str(), "03/05/26 09:05:07");
  EXPECT_EQ(Call("date_time_string", {R(0.75)}).str.str(), "18:00:00");
  EXPECT_EQ(Call("date_date_string", {R(std::nan(""))}).str.str(), "");
}

}  // namespace

// Dates and times. A date-time is a real counting days since 30 December
// 1899 00:00, the fraction being the time of day; a value before that day is
// negative, its whole part still the day and its fraction (taken without the
// sign) the time, so 1 January 1800 at noon is -36522.5. All dates are in
// local time.
#include <cmath>
#include <cstdint>
#include <string>

#include "code/Code_Arguments.h"
#include "code/Code_Function.h"
#include "functions/Function_Families.h"
#include "platform/Platform_Program.h"

namespace {

// args is marked maybe_unused because handlers that take no arguments, such as F_CurrentDatetime,
// never read it.
#define FN(name) \
  void name(CInstance*, CInstance*, int, RValue& result, [[maybe_unused]] RValue* args)

// Milliseconds in one day. Decode splits the fractional part of a day with this value.
constexpr std::int64_t kMsPerDay = 86400000;
// One millisecond as a fraction of a day, the tolerance Compare uses.
constexpr double kOneMillisecond = 1.0 / 86400000.0;

// Gregorian rule: for example, 1900 is not a leap year but 2000 is.
bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(std::int64_t y, std::int64_t m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1 to 12, since kDays is indexed by m - 1. ValidDate checks the month before calling
  // this, and its && stops early on a bad month.
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days from 1 March of year 0 of the proleptic Gregorian calendar.
std::int64_t CivilDays(std::int64_t y, std::int64_t m, std::int64_t d) {
  // January and February count as the last months of the previous year, so a leap day falls at the
  // end of the counted year. For example, 15 February 2000 is counted in year 1999.
  y -= m <= 2;
  // Rounds the division toward minus infinity for negative years: y = -1 gives (-1 - 399) / 400 =
  // -1, not 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Day within the March-based year. For example, 1 March gives (153 * 0 + 2) / 5 + 0 = 0, and 1
  // January gives (153 * 10 + 2) / 5 = 306.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

// The epoch's own count, subtracted everywhere so that 30 December 1899 becomes day 0.
const std::int64_t kEpoch = CivilDays(1899, 12, 30);
// The days of 1 January 0001 and 31 December 9999.
const std::int64_t kFirstDay = CivilDays(1, 1, 1) - kEpoch;
// Decode rejects any day number outside kFirstDay to kLastDay.
const std::int64_t kLastDay = CivilDays(9999, 12, 31) - kEpoch;

// The date of a day number (from the epoch).
void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
  // Day counts from the epoch are shifted back to CivilDays' March-based origin before the inverse
  // arithmetic runs.
  const std::int64_t z = days + kEpoch;  // counted from 1 March of year 0
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Year within the 400-year era. The three divisions remove the leap days that occur every 4, 100
  // and 400 years.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // Month positions 10 and 11 of the March-based year are January and February.
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the next calendar year, which undoes the shift CivilDays makes.
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

struct RDate {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  std::int64_t days = 0;  // the day number
};

// The parts of a value; false (all parts 0) for a value outside 1 January
// 0001 .. 31 December 9999, NaN and infinities included.
bool Decode(double value, RDate& out) {
  // Reset first, so that a false return leaves every part at 0, as F_GetPart relies on.
  out = RDate{};
  // The negated test also rejects NaN, because every comparison with NaN is false. The open bounds
  // allow a fraction past either end, since trunc moves toward zero; for example, kLastDay + 0.5
  // still truncates to kLastDay.
  if (!(value > static_cast<double>(kFirstDay) - 1 && value < static_cast<double>(kLastDay) + 1))
    return false;
  std::int64_t days = static_cast<std::int64_t>(std::trunc(value));
  // The time comes from the fraction without its sign. For example, -36522.5 has fraction 0.5,
  // which gives 43200000 ms, or 12:00.
  std::int64_t ms =
      static_cast<std::int64_t>(std::llround(std::fabs(value - std::trunc(value)) * kMsPerDay));
  if (ms >= kMsPerDay) {  // rounds up to the next day
    ms = 0;
    days += value < 0 ? -1 : 1;
  }
  // Rechecked after the carry above, which can step one day past a bound.
  if (days < kFirstDay || days > kLastDay) return false;
  out.days = days;
  CivilFromDays(days, out.year, out.month, out.day);
  // For example, 45296789 ms gives 12:34:56 and 789 ms.
  out.hour = static_cast<int>(ms / 3600000);
  out.minute = static_cast<int>(ms / 60000 % 60);
  out.second = static_cast<int>(ms / 1000 % 60);
  out.ms = static_cast<int>(ms % 1000);
  return true;
}

bool ValidDate(std::int64_t y, std::int64_t m, std::int64_t d) {
  return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

bool ValidTime(std::int64_t h, std::int64_t mi, std::int64_t s) {
  // 24:00:00 is the only time past 23:59:59 that is accepted; TimeValue turns it into 1.0, a whole
  // day.
  if (h == 24 && mi == 0 && s == 0) return true;
  return h >= 0 && h <= 23 && mi >= 0 && mi <= 59 && s >= 0 && s <= 59;
}

double DateValue(std::int64_t y, std::int64_t m, std::int64_t d) {
  return static_cast<double>(CivilDays(y, m, d) - kEpoch);
}

double TimeValue(std::int64_t h, std::int64_t mi, std::int64_t s, std::int64_t ms = 0) {
  // For example, 12:00:00 gives 43200000 / 86400000 = 0.5.
  return static_cast<double>(((h * 60 + mi) * 60 + s) * 1000 + ms) / kMsPerDay;
}

// A day and a time of day: before the epoch the time counts away from it.
double Combine(double date, double time) { return date < 0 ? date - time : date + time; }

double TimePart(const RDate& d) { return TimeValue(d.hour, d.minute, d.second, d.ms); }

double Now() {
  // The local time is read once, so the date and time parts come from the same instant.
  const RPlatformLocalTime t = PlatformLocalTime();
  return Combine(DateValue(t.year, t.month, t.day),
                 TimeValue(t.hour, t.minute, t.second, t.millisecond));
}

double Today() {
  const RPlatformLocalTime t = PlatformLocalTime();
  return DateValue(t.year, t.month, t.day);
}

// The value `months` calendar months later; a day past the end of the target
// month becomes its last day. Unchanged when the result leaves the calendar.
double AddMonths(double value, std::int64_t months) {
  RDate d;
  if (!Decode(value, d)) return value;
  // 120000 months is more than the calendar's span of years, so any larger shift would leave it
  // anyway. Stopping here also keeps the month arithmetic from overflowing.
  if (months > 120000 || months < -120000) return value;
  std::int64_t m = d.year * 12 + (d.month - 1) + months;
  // When m is negative, division truncates toward zero and month may come out 0 or less. In that
  // case year is 0 or below, and the check below returns before month is used.
  const std::int64_t year = m / 12;
  const std::int64_t month = m % 12 + 1;
  if (year < 1 || year > 9999) return value;
  // For example, 31 January plus one month gives 28 February, or 29 February in a leap year.
  const std::int64_t day = std::min<std::int64_t>(d.day, DaysInMonth(year, month));
  return Combine(DateValue(year, month, day), TimePart(d));
}

// ISO 8601: weeks start on Monday; week 1 holds the year's first Thursday.
int IsoWeek(const RDate& d) {
  const std::int64_t days = d.days;
  // 1 Monday .. 7 Sunday (day 0, 30 December 1899, was a Saturday).
  const auto iso_weekday = [](std::int64_t n) {
    // The double modulo keeps negative day numbers in range. Day 0 gives (5 % 7) + 1 = 6, a
    // Saturday on the Monday-first scale.
    return static_cast<int>(((n + 5) % 7 + 7) % 7) + 1;
  };
  // The Thursday of the same Monday-to-Sunday week. Its calendar year decides which year the week
  // is numbered in.
  const std::int64_t thursday = days - iso_weekday(days) + 4;
  int year = 0, month = 0, day = 0;
  CivilFromDays(thursday, year, month, day);
  const std::int64_t first = CivilDays(year, 1, 1) - kEpoch;
  // For example, a week whose Thursday is 1 January is week 1, and the next Thursday, 8 January,
  // starts week 2.
  return static_cast<int>((thursday - first) / 7 + 1);
}

int DayOfYear(const RDate& d) {
  // 1 January gives 1.
  return static_cast<int>(d.days - (CivilDays(d.year, 1, 1) - kEpoch)) + 1;
}

void Real(RValue& result, double v) { result.SetReal(v); }

// --- Now and making values ------------------------------------------------------

FN(F_CurrentDatetime) { Real(result, Now()); }
FN(F_CurrentDate) { Real(result, Today()); }
FN(F_CurrentTime) {
  const double now = Now();
  // The current date is after the epoch, so trunc leaves just the time of day.
  Real(result, now - std::trunc(now));
}

FN(F_CreateDatetime) {
  const std::int64_t y = ArgInt64(args[0]), m = ArgInt64(args[1]), d = ArgInt64(args[2]);
  const std::int64_t h = ArgInt64(args[3]), mi = ArgInt64(args[4]), s = ArgInt64(args[5]);
  // For an invalid date or time, result is left as it came in.
  if (ValidDate(y, m, d) && ValidTime(h, mi, s))
    Real(result, Combine(DateValue(y, m, d), TimeValue(h, mi, s)));
}
FN(F_CreateDate) {
  const std::int64_t y = ArgInt64(args[0]), m = ArgInt64(args[1]), d = ArgInt64(args[2]);
  if (ValidDate(y, m, d)) Real(result, DateValue(y, m, d));
}
FN(F_CreateTime) {
  const std::int64_t h = ArgInt64(args[0]), mi = ArgInt64(args[1]), s = ArgInt64(args[2]);
  if (ValidTime(h, mi, s)) Real(result, TimeValue(h, mi, s));
}
FN(F_ValidDatetime) {
  Real(result, ValidDate(ArgInt64(args[0]), ArgInt64(args[1]), ArgInt64(args[2])) &&
                       ValidTime(ArgInt64(args[3]), ArgInt64(args[4]), ArgInt64(args[5]))
                   ? 1
                   : 0);
}
FN(F_ValidDate) {
  Real(result, ValidDate(ArgInt64(args[0]), ArgInt64(args[1]), ArgInt64(args[2])) ? 1 : 0);
}
FN(F_ValidTime) {
  Real(result, ValidTime(ArgInt64(args[0]), ArgInt64(args[1]), ArgInt64(args[2])) ? 1 : 0);
}

// --- Adding ---------------------------------------------------------------------------

// Years beyond the calendar's span change nothing (and never overflow).
FN(F_IncYear) {
  const std::int64_t years = ArgInt64(args[1]);
  // The bound is checked before multiplying by 12, so years * 12 cannot overflow; AddMonths then
  // rejects anything past 120000 months.
  Real(result, years < -10000 || years > 10000 ? ArgReal(args[0])
                                               : AddMonths(ArgReal(args[0]), years * 12));
}
FN(F_IncMonth) { Real(result, AddMonths(ArgReal(args[0]), ArgInt64(args[1]))); }

// Adds whole units of `per_day` to a day count.
template <int PerDay>
FN(F_IncUnits) {
  // For example, PerDay 24 and 6 units add 0.25 day.
  Real(result, ArgReal(args[0]) + static_cast<double>(ArgInt64(args[1])) / PerDay);
}
FN(F_IncWeek) { Real(result, ArgReal(args[0]) + static_cast<double>(ArgInt64(args[1])) * 7); }

// --- Parts ------------------------------------------------------------------------------

template <int RDate::*Part>
FN(F_GetPart) {
  RDate d;
  // Decode's result is ignored here: an out-of-range value yields 0 for the part, because Decode
  // zeroes every part on failure.
  Decode(ArgReal(args[0]), d);
  Real(result, d.*Part);
}
FN(F_GetWeek) {
  RDate d;
  if (Decode(ArgReal(args[0]), d)) Real(result, IsoWeek(d));
}
// 1 Sunday .. 7 Saturday.
FN(F_GetWeekday) {
  RDate d;
  // Day 0 gives (6 % 7) + 1 = 7. That is Saturday on this Sunday-first scale.
  if (Decode(ArgReal(args[0]), d))
    Real(result, static_cast<double>(((d.days + 6) % 7 + 7) % 7 + 1));
}
FN(F_GetDayOfYear) {
  RDate d;
  if (Decode(ArgReal(args[0]), d)) Real(result, DayOfYear(d));
}
FN(F_GetHourOfYear) {
  RDate d;
  // For example, 2 January at 06:00 gives 1 * 24 + 6 = 30.
  if (Decode(ArgReal(args[0]), d)) Real(result, (DayOfYear(d) - 1) * 24.0 + d.hour);
}
FN(F_GetMinuteOfYear) {
  RDate d;
  if (Decode(ArgReal(args[0]), d))
    Real(result, ((DayOfYear(d) - 1) * 24.0 + d.hour) * 60 + d.minute);
}
FN(F_GetSecondOfYear) {
  RDate d;
  if (Decode(ArgReal(args[0]), d))
    Real(result, (((DayOfYear(d) - 1) * 24.0 + d.hour) * 60 + d.minute) * 60 + d.second);
}

// --- Spans and comparisons ------------------------------------------------------

// The absolute difference in days, scaled.
template <int Num, int Den>
FN(F_Span) {
  // For example, with Num 24, values 0.5 day apart give 12 hours. The Den 7 form gives weeks.
  Real(result, std::fabs(ArgReal(args[0]) - ArgReal(args[1])) * Num / Den);
}
// Months and years of average length: 30.4375 and 365.25 days.
FN(F_MonthSpan) { Real(result, std::fabs(ArgReal(args[0]) - ArgReal(args[1])) / 30.4375); }
FN(F_YearSpan) { Real(result, std::fabs(ArgReal(args[0]) - ArgReal(args[1])) / 365.25); }

// -1, 0 or 1; values less than a millisecond apart are equal.
double Compare(double a, double b) {
  // Within a millisecond counts as equal, which absorbs rounding left over from time arithmetic.
  if (std::fabs(a - b) < kOneMillisecond) return 0;
  return a < b ? -1 : 1;
}
// Non-finite values give 0 rather than propagating NaN or infinity.
double DateOf(double v) { return std::isfinite(v) ? std::trunc(v) : 0; }
double TimeOf(double v) { return std::isfinite(v) ? std::fabs(v - std::trunc(v)) : 0; }

FN(F_CompareDatetime) { Real(result, Compare(ArgReal(args[0]), ArgReal(args[1]))); }
FN(F_CompareDate) {
  const double a = DateOf(ArgReal(args[0])), b = DateOf(ArgReal(args[1]));
  // Whole days are compared exactly, with no tolerance.
  Real(result, a == b ? 0 : (a < b ? -1 : 1));
}
FN(F_CompareTime) { Real(result, Compare(TimeOf(ArgReal(args[0])), TimeOf(ArgReal(args[1])))); }
FN(F_DateOf) { Real(result, DateOf(ArgReal(args[0]))); }
FN(F_TimeOf) { Real(result, TimeOf(ArgReal(args[0]))); }

// --- Strings ------------------------------------------------------------------------------

FN(F_DatetimeString) {
  RDate d;
  if (!Decode(ArgReal(args[0]), d)) d.year = d.month = d.day = 0;
  std::string text;
  // The date is printed only when decoding succeeded. Otherwise only the time, 0:00:00 in parts,
  // is formatted.
  if (d.year > 0) text = PlatformRegionalDate(d.year, d.month, d.day) + " ";
  text += PlatformRegionalTime(d.hour, d.minute, d.second);
  result = RValue::String(text);
}
FN(F_DateString) {
  RDate d;
  // An out-of-range value gives an empty string.
  result = RValue::String(Decode(ArgReal(args[0]), d) ? PlatformRegionalDate(d.year, d.month, d.day)
                                                      : std::string());
}
FN(F_TimeString) {
  RDate d;
  // Decode's result is ignored, so an out-of-range value still prints a time, made of zero parts.
  Decode(ArgReal(args[0]), d);
  result = RValue::String(PlatformRegionalTime(d.hour, d.minute, d.second));
}

// --- The calendar ----------------------------------------------------------------------

FN(F_DaysInMonth) {
  RDate d;
  if (Decode(ArgReal(args[0]), d)) Real(result, DaysInMonth(d.year, d.month));
}
FN(F_DaysInYear) {
  RDate d;
  if (Decode(ArgReal(args[0]), d)) Real(result, IsLeap(d.year) ? 366 : 365);
}
FN(F_LeapYear) {
  RDate d;
  if (Decode(ArgReal(args[0]), d)) Real(result, IsLeap(d.year) ? 1 : 0);
}
FN(F_IsToday) {
  RDate d;
  // Today returns a whole day number with no time, so it compares exactly with the decoded day
  // count.
  Real(result, Decode(ArgReal(args[0]), d) && static_cast<double>(d.days) == Today() ? 1 : 0);
}

#undef FN

}  // namespace

// Handlers here are registered directly, not through a guard. The number given with each is how
// many arguments it reads.
void RegisterDateFunctions() {
  RegisterFunction("date_current_datetime", &F_CurrentDatetime, 0);
  RegisterFunction("date_current_date", &F_CurrentDate, 0);
  RegisterFunction("date_current_time", &F_CurrentTime, 0);
  RegisterFunction("date_create_datetime", &F_CreateDatetime, 6);
  RegisterFunction("date_create_date", &F_CreateDate, 3);
  RegisterFunction("date_create_time", &F_CreateTime, 3);
  RegisterFunction("date_valid_datetime", &F_ValidDatetime, 6);
  RegisterFunction("date_valid_date", &F_ValidDate, 3);
  RegisterFunction("date_valid_time", &F_ValidTime, 3);
  RegisterFunction("date_inc_year", &F_IncYear, 2);
  RegisterFunction("date_inc_month", &F_IncMonth, 2);
  RegisterFunction("date_inc_week", &F_IncWeek, 2);
  RegisterFunction("date_inc_day", &F_IncUnits<1>, 2);
  RegisterFunction("date_inc_hour", &F_IncUnits<24>, 2);
  RegisterFunction("date_inc_minute", &F_IncUnits<1440>, 2);
  RegisterFunction("date_inc_second", &F_IncUnits<86400>, 2);
  RegisterFunction("date_get_year", &F_GetPart<&RDate::year>, 1);
  RegisterFunction("date_get_month", &F_GetPart<&RDate::month>, 1);
  RegisterFunction("date_get_week", &F_GetWeek, 1);
  RegisterFunction("date_get_day", &F_GetPart<&RDate::day>, 1);
  RegisterFunction("date_get_hour", &F_GetPart<&RDate::hour>, 1);
  RegisterFunction("date_get_minute", &F_GetPart<&RDate::minute>, 1);
  RegisterFunction("date_get_second", &F_GetPart<&RDate::second>, 1);
  RegisterFunction("date_get_weekday", &F_GetWeekday, 1);
  RegisterFunction("date_get_day_of_year", &F_GetDayOfYear, 1);
  RegisterFunction("date_get_hour_of_year", &F_GetHourOfYear, 1);
  RegisterFunction("date_get_minute_of_year", &F_GetMinuteOfYear, 1);
  RegisterFunction("date_get_second_of_year", &F_GetSecondOfYear, 1);
  RegisterFunction("date_year_span", &F_YearSpan, 2);
  RegisterFunction("date_month_span", &F_MonthSpan, 2);
  RegisterFunction("date_week_span", &F_Span<1, 7>, 2);
  RegisterFunction("date_day_span", &F_Span<1, 1>, 2);
  RegisterFunction("date_hour_span", &F_Span<24, 1>, 2);
  RegisterFunction("date_minute_span", &F_Span<1440, 1>, 2);
  RegisterFunction("date_second_span", &F_Span<86400, 1>, 2);
  RegisterFunction("date_compare_datetime", &F_CompareDatetime, 2);
  RegisterFunction("date_compare_date", &F_CompareDate, 2);
  RegisterFunction("date_compare_time", &F_CompareTime, 2);
  RegisterFunction("date_date_of", &F_DateOf, 1);
  RegisterFunction("date_time_of", &F_TimeOf, 1);
  RegisterFunction("date_datetime_string", &F_DatetimeString, 1);
  RegisterFunction("date_date_string", &F_DateString, 1);
  RegisterFunction("date_time_string", &F_TimeString, 1);
  RegisterFunction("date_days_in_month", &F_DaysInMonth, 1);
  RegisterFunction("date_days_in_year", &F_DaysInYear, 1);
  RegisterFunction("date_leap_year", &F_LeapYear, 1);
  RegisterFunction("date_is_today", &F_IsToday, 1);
}

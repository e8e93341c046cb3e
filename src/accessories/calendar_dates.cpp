/*
 * Does its date arithmetic by turning a date into a running day count and back. civilDays and
 * civilDate are inverses; day numbers, weekdays and moved dates rest on them, and isoWeek on those
 * in turn. Months must be 1 to 12, which is not checked, and only clampToCalendar limits the
 * years.
 */
#include "accessories/calendar_dates.h"

namespace orv {

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int monthLength(int year, int month) {
  static const int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && isLeapYear(year)) return 29;
  return kLengths[month - 1];
}

namespace {

// Days from 1 March of year 0 (proleptic Gregorian), the usual trick that
// puts the leap day at the end of the counting year.
long civilDays(int y, int m, int d) {
  if (m <= 2) --y;
  // Rounds down for negative years as well, so that yoe stays within 0 to 399.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  // Months count from March as 0: 1 April gives (153 * 1 + 2) / 5 = 31, the length of March.
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

Date civilDate(long z) {
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  Date out;
  out.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  out.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  out.year = static_cast<int>(yoe + era * 400 + (out.month <= 2 ? 1 : 0));
  return out;
}

const long kDayZero = civilDays(1899, 12, 31);

}  // namespace

long dayNumber(const Date& d) { return civilDays(d.year, d.month, d.day) - kDayZero; }

// Adding 7 and taking the remainder again keeps the result positive for days before 1900.
int weekday(const Date& d) {
  // 1 January 1900 (day 1) was a Monday.
  const long r = ((dayNumber(d) - 1) % 7 + 7) % 7;
  return static_cast<int>(r) + 1;
}

Date addDays(const Date& d, int days) { return civilDate(civilDays(d.year, d.month, d.day) + days); }

// For 2000, a is 5, h 29, l 3 and m 0, so the sum is 146, which gives month 4 and day 23.
Date easterSunday(int year) {
  const int a = year % 19;
  const int b = year / 100;
  const int c = year % 100;
  const int d = b / 4;
  const int e = b % 4;
  const int f = (b + 8) / 25;
  const int g = (b - f + 1) / 3;
  const int h = (19 * a + b - d - g + 15) % 30;
  const int i = c / 4;
  const int k = c % 4;
  const int l = (32 + 2 * e + 2 * i - h - k) % 7;
  const int m = (a + 11 * h + 22 * l) / 451;
  const int month = (h + l - 7 * m + 114) / 31;
  const int day = (h + l - 7 * m + 114) % 31 + 1;
  return {year, month, day};
}

int isoWeek(const Date& d) {
  // The week belongs to the year of its Thursday.
  const Date thursday = addDays(d, 4 - weekday(d));
  // 3 January 2027 is a Sunday; its Thursday, 31 December 2026, has ordinal 364, and 364 / 7 + 1
  // is week 53.
  const long ordinal = dayNumber(thursday) - dayNumber({thursday.year, 1, 1});
  return static_cast<int>(ordinal / 7) + 1;
}

Date clampToCalendar(const Date& d) {
  if (d.year < kFirstCalendarYear) return {kFirstCalendarYear, 1, 1};
  if (d.year > kLastCalendarYear) return {kLastCalendarYear, 12, 31};
  return d;
}

}  // namespace orv

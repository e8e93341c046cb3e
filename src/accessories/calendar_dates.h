// Dates of the Gregorian calendar as the calendar shows them: day numbers,
// weekdays, Easter and ISO 8601 week numbers.
#pragma once

namespace orv {

struct Date {
  int year = 1901, month = 1, day = 1;
};

constexpr int kFirstCalendarYear = 1901;
constexpr int kLastCalendarYear = 2100;

bool isLeapYear(int year);
int monthLength(int year, int month);
// Days from 31 December 1899: 1 January 1900 is 1.
long dayNumber(const Date& d);
// 1 Monday .. 7 Sunday.
int weekday(const Date& d);
// Easter Sunday by the Gregorian computus.
Date easterSunday(int year);
// The date moved by days (either sign).
Date addDays(const Date& d, int days);
// ISO 8601 (DIN 1355) week: weeks from Monday, week 1 holds the year's
// first Thursday. Deliberately ISO: an older count from the Sunday nearest
// 1 January put 1 January 1998 in week 53 and 3 January 2027 in week 52,
// which no German calendar on the wall agrees with.
int isoWeek(const Date& d);
// A date outside the years the calendar knows becomes the nearest end of
// them (1 January 1901 or 31 December 2100).
Date clampToCalendar(const Date& d);

}  // namespace orv

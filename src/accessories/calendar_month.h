// What one month of the calendar shows: the marking of each day, the
// header and the list of holidays, observances and the user's own entries.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "accessories/calendar_dates.h"

namespace orv {

enum class DayMark { None, Observance, Regional, Nationwide };

struct MonthSheet {
  int year = 0, month = 0, length = 0;
  int firstWeekday = 1;               // of day 1: 1 Monday .. 7 Sunday
  std::array<DayMark, 32> marks{};    // by day, 1..length
  std::vector<std::string> list;      // sorted, at most kListRows lines
};

constexpr int kListRows = 11;

// The month name, correctly spelt, in code page 437.
const char* monthName(int month);
// Lines of the holiday file (between ANFANG: and ENDE:) that belong to the
// month are added as "dd. text" for the years from their first year on.
MonthSheet buildMonth(int year, int month, const std::vector<std::string>& fileEntries);
// "<week>. Woche   <day>. <month> <year>" for the header date.
std::string calendarHeader(const Date& d);

}  // namespace orv

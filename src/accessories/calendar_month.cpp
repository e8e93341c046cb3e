/*
 * Works out what the calendar shows for one month, without drawing it. buildMonth first enters the
 * days computed by feastsOf, which set both marks and list lines, then fills the remaining lines
 * from the user's file, and last sorts and cuts the list. The order matters: when the list is
 * full, the feasts keep their places and further user entries are left out.
 */
#include "accessories/calendar_month.h"

#include <algorithm>

namespace orv {

namespace {

struct Entry {
  Date date;
  DayMark mark;
  std::string name;
};

std::string twoWide(int n) { return (n < 10 ? " " : "") + std::to_string(n); }

// Reads a number of the holiday file: leading blanks, then digits; -1 when
// there are none.
int fieldNumber(const std::string& line, size_t from, size_t length) {
  const std::string f = line.substr(from, length);
  size_t i = f.find_first_not_of(' ');
  if (i == std::string::npos || f[i] < '0' || f[i] > '9') return -1;
  int v = 0;
  // Stops at the first character that is no digit. The callers ask for at most four characters, so
  // v cannot overflow.
  for (; i < f.size() && f[i] >= '0' && f[i] <= '9'; ++i) v = v * 10 + (f[i] - '0');
  return v;
}

// The fixed and movable days of the year, those of the shown month only.
std::vector<Entry> feastsOf(int year, int month) {
  std::vector<Entry> all = {
      {{year, 1, 1}, DayMark::Nationwide, "Neujahr"},
      {{year, 1, 6}, DayMark::Regional, "Hl. Drei K\x94nige"},
      {{year, 5, 1}, DayMark::Nationwide, "Maifeiertag"},
      {{year, 8, 15}, DayMark::Regional, "Mari\x84 Himmelfahrt"},
      {{year, 10, 31}, DayMark::Regional, "Reformationstag"},
      {{year, 11, 1}, DayMark::Regional, "Allerheiligen"},
      {{year, 12, 25}, DayMark::Nationwide, "1. Weihnachtstag"},
      {{year, 12, 26}, DayMark::Nationwide, "2. Weihnachtstag"},
  };
  // Second Sunday in May.
  all.push_back({{year, 5, 15 - weekday({year, 5, 1})}, DayMark::Observance, "Muttertag"});
  // Buss- und Bettag is the Wednesday between 16 and 22 November, a
  // holiday in Saxony; the two Sundays of remembrance stand around it.
  Date bb{year, 11, 16};
  while (weekday(bb) != 3) bb = addDays(bb, 1);
  // In 2024 the loop stops at 20 November, which puts the two Sundays on the 17th and the 24th.
  all.push_back({addDays(bb, -3), DayMark::Observance, "Volkstrauertag"});
  all.push_back({bb, DayMark::Regional, "Bu\xE1- und Bettag"});
  all.push_back({addDays(bb, 4), DayMark::Observance, "Totensonntag"});
  const Date e = easterSunday(year);
  const struct {
    int offset;
    DayMark mark;
    const char* name;
  } movable[] = {
      {0, DayMark::Nationwide, "Ostersonntag"},     {1, DayMark::Nationwide, "Ostermontag"},
      {-2, DayMark::Nationwide, "Karfreitag"},      {-46, DayMark::Observance, "Aschermittwoch"},
      {-47, DayMark::Observance, "Fastnacht"},      {-48, DayMark::Observance, "Rosenmontag"},
      {39, DayMark::Nationwide, "Christi Himmelfahrt"}, {49, DayMark::Nationwide, "Pfingstsonntag"},
      {50, DayMark::Nationwide, "Pfingstmontag"},   {60, DayMark::Regional, "Fronleichnam"},
  };
  // Offsets count from Easter Sunday and may cross a month's end: with Easter on 23 April 2000, 39
  // gives 1 June.
  for (const auto& m : movable) all.push_back({addDays(e, m.offset), m.mark, m.name});
  if (year >= 1954 && year <= 1990) all.push_back({{year, 6, 17}, DayMark::Nationwide, "Tag der Dt. Einheit"});
  // 1990 meets both conditions and has the day twice, in June and in October.
  if (year >= 1990) all.push_back({{year, 10, 3}, DayMark::Nationwide, "Tag der Dt. Einheit"});
  std::vector<Entry> out;
  for (Entry& x : all)
    if (x.date.month == month) out.push_back(std::move(x));
  return out;
}

}  // namespace

// month must be 1 to 12; it is used as an index unchecked.
const char* monthName(int month) {
  static const char* const kNames[12] = {"Januar", "Februar", "M\x84rz",     "April",   "Mai",      "Juni",
                                         "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
  return kNames[month - 1];
}

MonthSheet buildMonth(int year, int month, const std::vector<std::string>& fileEntries) {
  MonthSheet m;
  m.year = year;
  m.month = month;
  m.length = monthLength(year, month);
  m.firstWeekday = weekday({year, month, 1});
  // Days that coincide are all listed; the day is marked by the strongest.
  for (const Entry& e : feastsOf(year, month)) {
    DayMark& mark = m.marks[static_cast<size_t>(e.date.day)];
    // Relies on DayMark rising from None to Nationwide. On 11 May 2008 Muttertag meets
    // Pfingstsonntag: the list gets two lines and the mark is Nationwide.
    mark = std::max(mark, e.mark);
    m.list.push_back(twoWide(e.date.day) + ". " + e.name);
  }
  // User entries add lines only; they leave the day marks alone.
  for (const std::string& line : fileEntries) {
    if (m.list.size() >= static_cast<size_t>(kListRows)) break;
    // The text starts at column 13; a shorter line holds no entry.
    if (line.size() < 13) continue;
    const int d = fieldNumber(line, 0, 2);
    const int mo = fieldNumber(line, 3, 2);
    const int y = fieldNumber(line, 6, 4);
    // An entry for 29 February appears in leap years only, and one dated 1995 is shown for 1995
    // and later.
    if (mo != month || y < 0 || y > year || d < 1 || d > m.length) continue;
    std::string text = line.substr(12, 21);
    text.resize(21, ' ');
    m.list.push_back(twoWide(d) + ". " + text);
  }
  // Plain string order is day order because twoWide pads with a blank, which sorts before the
  // digits: " 9." comes before "10.".
  std::sort(m.list.begin(), m.list.end());
  if (m.list.size() > static_cast<size_t>(kListRows)) m.list.resize(kListRows);
  return m;
}

// Around New Year the week can belong to another year than the one printed: 1 January 2027 reads
// "53. Woche".
std::string calendarHeader(const Date& d) {
  return std::to_string(isoWeek(d)) + ". Woche   " + std::to_string(d.day) + ". " + monthName(d.month) + " " +
         std::to_string(d.year);
}

}  // namespace orv

/*
 * Checks the calendar's date arithmetic first and then the month sheets built on dates. Easter is
 * compared with a table worked out elsewhere, while day numbers, weekdays, ISO weeks and the
 * clamping of dates are checked at the turns of years and at the ends of the range. The later
 * tests build whole months and compare their lists of feasts, the mark of a day and the lines
 * taken from a holiday file. Each test passes in its own dates and file lines, so none depends on
 * another having run.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "accessories/calendar_dates.h"
#include "accessories/calendar_month.h"

namespace orv {
namespace {

// Easter Sunday 1901..2100 as day (two digits) and month, computed
// independently (python-dateutil's easter()).
const char* const kEaster =
    "074303124034234154313194114273164074233124044234084313204044"
    "273164014204124044174084313204054273164014214124283174094243"
    "134054254094014214064283174094253134054184104014214064293174"
    "024224144293184104263144064293114024224144303184104263154064"
    "194114034224074303194034263154313194114034164074303124044234"
    "154313204114273164084233124044244084313204054273164014214124"
    "044174094313204054283164014214134283174094253134054254104014"
    "214064293174094253144054184104024214064293184024224144303184"
    "104263154064293114034224144303194104263154074194114034234074"
    "303194044263154313204114034164084303124044244154313204124283";

TEST(CalendarDates, EasterMatchesAnIndependentTableForEveryYear) {
  for (int y = kFirstCalendarYear; y <= kLastCalendarYear; ++y) {
    // Each year takes three digits with no separator, so 1901 reads "074" (7 April) at offset 0
    // and 1902 reads "303" (30 March) at offset 3. The table must cover the whole calendar range,
    // or a later year would read past its end.
    const std::string ddm(kEaster + (y - kFirstCalendarYear) * 3, 3);
    const Date e = easterSunday(y);
    EXPECT_EQ(e.day, std::stoi(ddm.substr(0, 2))) << y;
    // One digit is enough for the month, since Easter falls only in March or April.
    EXPECT_EQ(e.month, ddm[2] - '0') << y;
  }
}

TEST(CalendarDates, DayNumbersWeekdaysAndLeapYears) {
  EXPECT_EQ(dayNumber({1900, 1, 1}), 1);
  EXPECT_EQ(dayNumber({1901, 1, 1}), 366);  // 1900 is no leap year
  // 201 years of 365 days give 73365, and the 49 leap days from 1904 to 2096 make 73414; 2000
  // counts as a leap year, 1900 and 2100 do not.
  EXPECT_EQ(dayNumber({2100, 12, 31}), 73414);
  EXPECT_EQ(weekday({1901, 1, 1}), 2);   // Tuesday
  EXPECT_EQ(weekday({2100, 12, 31}), 5); // Friday
  // Weekdays run from Monday as 1 to Sunday as 7, not 0.
  EXPECT_EQ(weekday({2024, 3, 31}), 7);
  EXPECT_EQ(monthLength(2000, 2), 29);
  EXPECT_EQ(monthLength(2100, 2), 28);
  EXPECT_EQ(monthLength(1904, 2), 29);
  EXPECT_EQ(monthLength(1900, 2), 28);
}

TEST(CalendarDates, IsoWeeks) {
  // Expected values from Python's date.isocalendar(). The turns of the
  // year are where a count of its own goes wrong: a year that begins on a
  // Thursday (1998, 2026) starts in week 1, one that begins on a Friday
  // (2021) still lies in week 53 of the year before, and the last days of
  // December can belong to week 1 of the next year.
  struct Case {
    Date d;
    int week;
  } cases[] = {
      {{2027, 1, 3}, 53},   {{2026, 12, 24}, 52}, {{1998, 1, 1}, 1},    {{1998, 1, 5}, 2},
      {{2020, 12, 31}, 53}, {{2021, 1, 1}, 53},   {{2021, 1, 3}, 53},   {{2021, 1, 4}, 1},
      {{2024, 12, 29}, 52}, {{2024, 12, 30}, 1},  {{2026, 1, 1}, 1},    {{2023, 1, 1}, 52},
      {{2010, 1, 3}, 53},   {{2008, 12, 29}, 1},  {{1901, 1, 1}, 1},    {{2100, 12, 31}, 52},
  };
  // The week changes on Monday whatever the year does: Sunday 29 December 2024 is in week 52, and
  // the next day already opens week 1.
  for (const Case& c : cases)
    EXPECT_EQ(isoWeek(c.d), c.week) << c.d.year << "-" << c.d.month << "-" << c.d.day;
}

TEST(CalendarDates, DatesOutsideTheRangeShowTheNearestEnd) {
  // The whole date moves to the end of the range, not just the year: June 1899 becomes January
  // 1901, not June 1901.
  const Date early = clampToCalendar({1899, 6, 1});
  EXPECT_EQ(early.year, 1901);
  EXPECT_EQ(early.month, 1);
  const Date late = clampToCalendar({2150, 3, 4});
  EXPECT_EQ(late.year, 2100);
  EXPECT_EQ(late.month, 12);
  EXPECT_EQ(late.day, 31);
}

using List = std::vector<std::string>;

TEST(CalendarMonth, MovableFeastsAroundEaster2024) {
  // Easter 2024 is 31 March, so Ash Wednesday, 46 days earlier, is 14 February, counted across the
  // leap day. The empty third argument means no holiday file lines.
  EXPECT_EQ(buildMonth(2024, 2, {}).list, (List{"12. Rosenmontag", "13. Fastnacht", "14. Aschermittwoch"}));
  const MonthSheet march = buildMonth(2024, 3, {});
  EXPECT_EQ(march.list, (List{"29. Karfreitag", "31. Ostersonntag"}));
  // Marks are indexed by the day of the month itself, so 29 is the 29th.
  EXPECT_EQ(march.marks[29], DayMark::Nationwide);
  EXPECT_EQ(buildMonth(2024, 4, {}).list, (List{" 1. Ostermontag"}));
}

TEST(CalendarMonth, CoincidingDaysAreAllListed) {
  // Easter 2008 is 23 March, which puts Ascension, 39 days later, on 1 May. Lines of the same day
  // are expected in alphabetical order.
  const MonthSheet may = buildMonth(2008, 5, {});
  EXPECT_EQ(may.list, (List{" 1. Christi Himmelfahrt", " 1. Maifeiertag", "11. Muttertag", "11. Pfingstsonntag",
                            "12. Pfingstmontag", "22. Fronleichnam"}));
  EXPECT_EQ(may.marks[1], DayMark::Nationwide);
  EXPECT_EQ(may.marks[22], DayMark::Regional);
  // Fronleichnam on 17 June 1954 (a Thursday): the nationwide day wins the mark.
  const MonthSheet june = buildMonth(1954, 6, {});
  EXPECT_EQ(june.list, (List{" 6. Pfingstsonntag", " 7. Pfingstmontag", "17. Fronleichnam", "17. Tag der Dt. Einheit"}));
  EXPECT_EQ(june.marks[17], DayMark::Nationwide);
}

TEST(CalendarMonth, TagDerDeutschenEinheitByYear) {
  const std::string einheit = "Tag der Dt. Einheit";
  // Compares the complete line, so a single-digit day needs its leading space to be found.
  auto has = [&](int y, int m, const std::string& line) {
    const List l = buildMonth(y, m, {}).list;
    return std::find(l.begin(), l.end(), line) != l.end();
  };
  EXPECT_FALSE(has(1953, 6, "17. " + einheit));
  EXPECT_FALSE(has(1953, 10, " 3. " + einheit));
  // 1990 is the one year tested that carries both days; 17 June is gone in 1991.
  EXPECT_TRUE(has(1990, 6, "17. " + einheit));
  EXPECT_TRUE(has(1990, 10, " 3. " + einheit));
  EXPECT_FALSE(has(1991, 6, "17. " + einheit));
  EXPECT_TRUE(has(1991, 10, " 3. " + einheit));
}

TEST(CalendarMonth, NovemberOf1995) {
  const MonthSheet nov = buildMonth(1995, 11, {});
  // Buss- und Bettag, the Wednesday between the two Sundays, is regional.
  EXPECT_EQ(nov.list, (List{" 1. Allerheiligen", "19. Volkstrauertag", "22. Bu\xE1- und Bettag", "26. Totensonntag"}));
  EXPECT_EQ(nov.marks[22], DayMark::Regional);
  EXPECT_EQ(nov.marks[19], DayMark::Observance);
  // Index 0 is 1 May, so the second entry is Mother's Day, the second Sunday of the month.
  EXPECT_EQ(buildMonth(1995, 5, {}).list[1], "14. Muttertag");
}

TEST(CalendarMonth, GridFacts) {
  EXPECT_EQ(buildMonth(1901, 1, {}).firstWeekday, 2);
  EXPECT_EQ(buildMonth(2000, 2, {}).length, 29);
  EXPECT_EQ(buildMonth(2100, 2, {}).length, 28);
}

TEST(CalendarMonth, HolidayFileEntries) {
  // An entry returns every year from the year in its date on: those of 1990 are absent in 1989,
  // and one of 1901 still shows in 2020.
  const List file = {
      "24.12.1990  Heiligabend",
      "31.12.1990  Silvester mit einem viel zu langen Text",
      "24.12",                // too short: no entry
      "xx.12.1990  kaputt",   // no day
      "30.02.1990  zu spaet", // not in February
      " 5. 2.2000  Geburtstag",
  };
  EXPECT_EQ(buildMonth(1989, 12, file).list, (List{"25. 1. Weihnachtstag", "26. 2. Weihnachtstag"}));
  // Text from the file is padded or cut to 21 characters, while the built-in names keep their own
  // length.
  EXPECT_EQ(buildMonth(1990, 12, file).list,
            (List{"24. Heiligabend          ", "25. 1. Weihnachtstag", "26. 2. Weihnachtstag",
                  "31. Silvester mit einem v"}));
  EXPECT_EQ(buildMonth(2000, 2, file).list, (List{" 5. Geburtstag           "}));
  // The list holds eleven lines at most.
  List many(20, "01.01.1901  Termin");
  // Identical entries are not merged, otherwise twenty copies could not fill the list.
  EXPECT_EQ(buildMonth(2020, 1, many).list.size(), 11u);
}

TEST(CalendarMonth, Header) {
  EXPECT_EQ(calendarHeader({2026, 12, 24}), "52. Woche   24. Dezember 2026");
  // The year shown is that of the date, although week 53 belongs to 2026.
  EXPECT_EQ(calendarHeader({2027, 1, 3}), "53. Woche   3. Januar 2027");
  EXPECT_EQ(calendarHeader({1998, 1, 1}), "1. Woche   1. Januar 1998");
  EXPECT_EQ(calendarHeader({2024, 3, 5}), "10. Woche   5. M\x84rz 2024");
}

}  // namespace
}  // namespace orv

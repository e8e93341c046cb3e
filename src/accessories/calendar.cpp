/*
 * Shows one month at a time over the text and lets the user leaf by month and year. showCalendar
 * draws the frame once; each round then lowers the day if needed, has buildMonth work out the
 * sheet, paints it with drawMonth and waits for one of five keys. drawFrame returns click zones
 * that stand for those same keys, so the loop treats mouse and keyboard alike. The rows and
 * columns in drawMonth are absolute and must match the strings of the frame.
 */
#include "accessories/calendar.h"

#include <vector>

#include "accessories/calendar_month.h"
#include "platform/machine/keys.h"
#include "core/string_helpers.h"
#include "ui/click_zones.h"
#include "ui/dialog_scope.h"
#include "ui/key_wait.h"
#include "ui/window_services.h"

namespace orv {

namespace {

// The frame under the title row; the legend's key labels in its last rows
// but one take clicks.
constexpr Box kFrame{5, 8, 66, 16};
constexpr int kLeft = kFrame.left;
constexpr int kLegendRow = kFrame.top + 13;

std::string repeat(int n, char c) { return std::string(static_cast<size_t>(n), c); }

// The frame with its key labels; a click on a label is that key.
ClickZones drawFrame(EditorState& s) {
  Screen& sc = s.screen();
  const ColourSet& c = s.colours;
  ClickZones zones;
  sc.color(c.colorAccessoryTitleFg, c.colorAccessoryTitleBg);
  const std::string end = "(Esc) - Ende";
  sc.printAt(kFrame.top - 1, kLeft, "  K A L E N D E R" + repeat(35, ' ') + end + "  ");
  zones.push_back(zoneAt(kFrame.top - 1, kLeft + 52, kLeft + 52 + static_cast<int>(end.size()) - 1, keys::kEsc));
  sc.color(c.colorAccessoryText, c.colorIndicatorBg);
  const std::string side = " \xBA" + repeat(34, ' ') + "\xB3" + repeat(27, ' ') + "\xBA ";
  std::vector<std::string> rows = {
      " \xC9" + repeat(34, '\xCD') + "\xD1" + repeat(27, '\xCD') + "\xBB ",
      side,
      " \xBA  \xDA" + repeat(28, '\xC4') + "\xBF  \xB3" + repeat(27, ' ') + "\xBA ",
      " \xBA  \xB3 Mo  Di  Mi  Do  Fr  Sa     \xB3  \xB3" + repeat(27, ' ') + "\xBA ",
  };
  // Seven blank rows, 9 to 15 on the screen: a spacer under the weekday names and six weeks from
  // row 10.
  for (int i = 0; i < 7; ++i) rows.push_back(" \xBA  \xB3" + repeat(28, ' ') + "\xB3  \xB3" + repeat(27, ' ') + "\xBA ");
  rows.push_back(" \xBA  \xC0" + repeat(28, '\xC4') + "\xD9  \xB3" + repeat(27, ' ') + "\xBA ");
  rows.push_back(" \xC7" + repeat(34, '\xC4') + "\xC1" + repeat(27, '\xC4') + "\xB6 ");
  // The labels are padded to 32 and 28 characters so that each legend row comes to 66 like the
  // others. The literals are split after \x84 because the hex escape would otherwise take the
  // following c as another digit.
  const struct {
    const char* month;
    const char* year;
    const KeyCode& monthKey;
    const KeyCode& yearKey;
  } legend[2] = {{"(Pfeil \x18) - vorheriger Monat    ", "(Bild \x18) - vorheriges Jahr  ", keys::kUp, keys::kPageUp},
               {"(Pfeil \x19) - n\x84" "chster Monat      ", "(Bild \x19) - n\x84" "chstes Jahr    ", keys::kDown,
                keys::kPageDown}};
  for (int i = 0; i < 2; ++i) {
    const std::string m = legend[i].month, y = legend[i].year;
    const int row = kLegendRow + i, first = kLeft + 4;
    rows.push_back(" \xBA  " + m + y + "\xBA ");
    // trimRight keeps the padding out of the click zone, so only the label itself reacts.
    zones.push_back(zoneAt(row, first, first + static_cast<int>(trimRight(m).size()) - 1, legend[i].monthKey));
    const int second = first + static_cast<int>(m.size());
    zones.push_back(zoneAt(row, second, second + static_cast<int>(trimRight(y).size()) - 1, legend[i].yearKey));
  }
  rows.push_back(" \xC8" + repeat(62, '\xCD') + "\xBC ");
  for (size_t i = 0; i < rows.size(); ++i) sc.printAt(kFrame.top + static_cast<int>(i), kLeft, rows[i]);
  // Sunday's heading is blank in the row string and printed here in the colour drawMonth gives
  // Sundays and nationwide holidays.
  sc.color(c.colorAccessoryTitleBg, c.colorIndicatorBg);
  sc.printAt(8, 38, "So");
  return zones;
}

void drawMonth(EditorState& s, const MonthSheet& m, const Date& header) {
  Screen& sc = s.screen();
  const ColourSet& c = s.colours;
  sc.color(c.colorAccessoryText, c.colorIndicatorBg);
  std::string head = calendarHeader(header);
  head.resize(31, ' ');  // columns 12..42
  sc.printAt(6, 12, head);
  // A month can have fewer weeks than the one shown before, so all six rows are cleared first.
  for (int row = 10; row <= 15; ++row) sc.printAt(row, 13, repeat(27, ' '));
  int row = 10;
  for (int d = 1; d <= m.length; ++d) {
    // With firstWeekday 3, day 5 gives (2 + 4) % 7 + 1 = 7, a Sunday; its number goes to column 38
    // and the next day starts a new row.
    const int wd = (m.firstWeekday - 1 + d - 1) % 7 + 1;
    const DayMark mark = m.marks[static_cast<size_t>(d)];
    int fg = c.colorAccessoryText;
    if (wd == 7 || mark == DayMark::Nationwide) fg = c.colorAccessoryTitleBg;
    else if (mark == DayMark::Regional) fg = c.colorCalendarMark;
    sc.color(fg, c.colorIndicatorBg);
    sc.printAt(row, 10 + 4 * wd, (d < 10 ? " " : "") + std::to_string(d));
    if (wd == 7) ++row;
  }
  sc.color(c.colorAccessoryText, c.colorIndicatorBg);
  // Runs over all list rows, not just the filled ones, to blank what the previous month left.
  for (int i = 0; i < kListRows; ++i) {
    std::string line = i < static_cast<int>(m.list.size()) ? m.list[static_cast<size_t>(i)] : "";
    line.resize(25, ' ');
    sc.printAt(6 + i, 46, line);
  }
}

}  // namespace

void showCalendar(EditorState& s) {
  // Its own context, so that a click into the calendar never reaches the
  // main screen hidden under it.
  DialogScope scope(s, ScreenContext::Calendar, {}, {3, 23});
  s.screen().showCursor(false);
  const LocalDateTime now = s.machine.backend.now();
  const Date today = clampToCalendar({now.year, now.month, now.day});
  int year = today.year, month = today.month, day = today.day;
  scope.change(ScreenContext::Calendar, drawFrame(s));
  // Element 0 is skipped: the entries are at indices 1 to holidayCount.
  const std::vector<std::string> entries(s.calendar.holidays.begin() + 1, s.calendar.holidays.begin() + 1 + s.calendar.holidayCount);
  for (;;) {
    // The header day stays lowered once a short month lowered it.
    day = std::min(day, monthLength(year, month));
    drawMonth(s, buildMonth(year, month, entries), {year, month, day});
    KeyCode key;
    // Other keys are swallowed here, so the month is not redrawn for them and the last branch
    // below can only be Page Up.
    for (;;) {
      key = waitForKey(s);
      if (key == keys::kEsc || key == keys::kUp || key == keys::kDown || key == keys::kPageUp ||
          key == keys::kPageDown)
        break;
    }
    if (key == keys::kEsc) break;
    // At either end of the range a key changes nothing: Down in December 2100 leaves month and
    // year alone, and the same month is drawn again.
    if (key == keys::kDown) {  // Down: next month
      if (month < 12) ++month;
      else if (year < kLastCalendarYear) month = 1, ++year;
    } else if (key == keys::kUp) {  // Up: previous month
      if (month > 1) --month;
      else if (year > kFirstCalendarYear) month = 12, --year;
    } else if (key == keys::kPageDown) {
      if (year < kLastCalendarYear) ++year;
    } else if (year > kFirstCalendarYear) {
      --year;
    }
  }
}

}  // namespace orv

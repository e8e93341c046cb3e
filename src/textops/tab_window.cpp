/*
 * Lets the user set and clear tab stops on the ruler row, by keys or mouse, and turns the marks
 * into the list of stop columns. The ruler line is the working copy: the window changes its
 * characters in place, and the list is rebuilt from it when the window ends. Configured stops take
 * the same way, marks first and then the list. Esc ends the window and keeps the changes.
 */
#include "textops/tab_window.h"

#include <algorithm>
#include <string>

#include "config/key_codes.h"
#include "core/display.h"
#include "ui/key_wait.h"
#include "platform/machine/cp437.h"
#include "ui/click_zones.h"
#include "ui/dialog_scope.h"
#include "ui/window_services.h"
#include "platform/machine/keys.h"

namespace orv {

namespace {

constexpr char kTabMark = '\x12';
constexpr int kMaxStops = 15;
constexpr int kFirstColumn = 2;
constexpr int kLastColumn = 79;
constexpr double kSettlePause = 0.2;
constexpr Box kBox{6, 12, 55, 15};

const char* const kWindow[] = {
    " ╔═[≡]═══════════════════════════════════════════════╗ ",
    " ║              T A B U L A T O R E N                ║ ",
    " ╟───────────────────────────────────────────────────╢ ",
    " ║ Mit den Tasten 'Cursor links' und 'Cursor rechts' ║ ",
    " ║ können Sie sich auf der Tabulator-Anzeigezeile    ║ ",
    " ║ frei bewegen. Mit [ Return ] wird ein Tabulator   ║ ",
    " ║ gesetzt bzw. wieder gelöscht. Sie können bis zu   ║ ",
    " ║ 15 Tabulatoren eingeben. Mit [ Entf ] werden alle ║ ",
    " ║ gesetzten Tabulatoren gelöscht. Die Tabulatoran-  ║ ",
    " ║ zeige geht vor der linken und rechten Randanzeige.║ ",
    " ║ Die Tabulatoren können auch mit der Maus gesetzt  ║ ",
    " ║ bzw. gelöscht werden.                             ║ ",
    " ╟───────────────────────────────────────────────────╢ ",
    " ║       [ Esc ] = Tabulatoren festlegen Ende        ║ ",
    " ╚═══════════════════════════════════════════════════╝ ",
};

// Also decides which cells count as free in toggleStop.
char fillChar(const EditorState& s) { return s.ruler.fill.empty() ? '~' : s.ruler.fill[0]; }

void drawRuler(EditorState& s) {
  s.screen().color(s.colours.colorDialogFg, s.colours.colorDialogBg);
  s.screen().printAt(s.rows.ruler, 1, s.layout.rulerLine);
}

// Columns count from 1, and the line must already reach col. A new stop goes only onto a fill
// character, so a cell with another sign stays as it is, and a sixteenth stop is ignored.
void toggleStop(EditorState& s, int col, int& count) {
  char& cell = s.layout.rulerLine[static_cast<size_t>(col - 1)];
  if (cell == kTabMark) {
    cell = fillChar(s);
    --count;
  } else if (cell == fillChar(s) && count < kMaxStops) {
    cell = kTabMark;
    ++count;
  }
}

}  // namespace

// A click on the ruler picks its column, within the columns a stop may
// take; the close box gives Esc.
ClickZones tabulatorZones() {
  return {zoneOnRuler(kFirstColumn, kLastColumn,
                      [](EditorState&, int, int col) {
                        KeyPress p;
                        p.pickedNumber = col;
                        return p;
                      }),
          zoneOver(kBox.closeBox(), keys::kEsc)};
}

namespace {

void runTabulatorWindow(EditorState& s) {
  Screen& sc = s.screen();
  // Gives each column the cursor can reach a cell before toggleStop indexes the line.
  s.layout.rulerLine.resize(80, fillChar(s));
  // Marks already on the ruler count towards the limit of 15.
  int count = static_cast<int>(std::count(s.layout.rulerLine.begin(), s.layout.rulerLine.end(), kTabMark));
  sc.color(s.colours.colorDialogFg, s.colours.colorDialogBg);
  int row = kBox.top;
  for (const char* text : kWindow) sc.printAt(row++, kBox.left, utf8ToCp437(text));
  drawRuler(s);
  int c = 12;
  s.machine.backend.pause(kSettlePause);
  for (;;) {
    sc.color(s.colours.colorStatus, s.colours.colorBackground);
    // Shows the column less one, padded to four characters so that a shorter number wipes out a
    // longer one: column 12 gives " 11 ", column 2 gives " 1  ".
    sc.printAt(s.rows.status, 77, (" " + std::to_string(c - 1) + "   ").substr(0, 4));
    sc.setCursorShape(6, 7);
    sc.locate(s.rows.ruler, c);
    sc.showCursor(true);
    const KeyPress press = waitForPress(s);
    const KeyCode& key = press.key;
    if (key == keys::kEsc) break;
    if (press.pickedNumber) {
      // A click on the ruler acts as Return on its column.
      c = *press.pickedNumber;
      toggleStop(s, c, count);
      drawRuler(s);
    } else if (key == keys::kRight) {
      c = std::min(c + 1, kLastColumn);
    } else if (key == keys::kLeft) {
      c = std::max(c - 1, kFirstColumn);
    } else if (key == keys::kDelete) {
      // Clears the whole line, other signs than tab marks included, so the count starts again from
      // 0.
      s.layout.rulerLine.assign(80, fillChar(s));
      count = 0;
      drawRuler(s);
    } else if (key == keys::kEnter) {
      toggleStop(s, c, count);
      drawRuler(s);
    }
  }
  tabStopsFromRuler(s);
}

}  // namespace

// Stops are stored from entry 1 in rising order and unused entries stay 0: marks in columns 10 and
// 20 give 0, 10, 20, 0 and so on. Marks beyond the array's size are left out.
void tabStopsFromRuler(EditorState& s) {
  s.layout.tabStops.fill(0);
  size_t next = 1;
  for (int p = 1; p <= static_cast<int>(s.layout.rulerLine.size()) && next < s.layout.tabStops.size(); ++p)
    if (s.layout.rulerLine[static_cast<size_t>(p - 1)] == kTabMark) s.layout.tabStops[next++] = p;
}

// Adds to the marks already on the ruler instead of clearing them. Columns outside 2 to 79 are
// skipped; order and duplicates do not matter, as the list is read back from the ruler.
void setConfiguredTabStops(EditorState& s) {
  s.layout.rulerLine.resize(80, fillChar(s));
  for (int p : s.config.tabStopColumns)
    if (p >= kFirstColumn && p <= kLastColumn) s.layout.rulerLine[static_cast<size_t>(p - 1)] = kTabMark;
  tabStopsFromRuler(s);
}

void tabulatorDialog(EditorState& s) {
  {
    // The scope ends with this block, before the frame is redrawn and the cursor gets back the
    // shape for the insert mode, which the window's loop had changed.
    DialogScope scope(s, ScreenContext::Tabulator, tabulatorZones(), rowsOf(kBox));
    runTabulatorWindow(s);
  }
  drawFrame(s);
  setCursorShape(s, s.insertMode);
}

}  // namespace orv

#include "ui/window_services.h"

#include <algorithm>

#include "core/display.h"
#include "ui/key_wait.h"
#include "core/string_helpers.h"
#include "ui/click_zones.h"
#include "ui/dialog_scope.h"
#include "ui/help_viewer.h"
#include "platform/keys.h"

namespace orv {

void drawBoxFrame(EditorState& s, int width, int row) {
  Screen& sc = s.screen();
  const std::string w(static_cast<size_t>(std::max(0, width)), '\xC4');
  const std::string d(static_cast<size_t>(std::max(0, width)), '\xCD');
  sc.printAt(row, 4, " \xDA" + w + "\xB7 ");
  sc.printAt(row + 1, 4, " \xB3" + std::string(static_cast<size_t>(std::max(0, width)), ' ') + "\xBA ");
  sc.printAt(row + 2, 4, " \xD4" + d + "\xBC ");
}

void showMessage(EditorState& s, const std::string& text, const std::string& title, int fg, int bg,
                 int row) {
  Screen& sc = s.screen();
  sc.color(fg, bg);
  drawBoxFrame(s, static_cast<int>(text.size()), row);
  sc.showCursor(false);
  sc.printAt(row, 6, title);
  sc.printAt(row + 1, 6, text);
}

void showHint(EditorState& s, const std::string& text) {
  Screen& sc = s.screen();
  sc.color(s.colours.colorKeyName, s.colours.colorFrame);
  drawBoxFrame(s, static_cast<int>(text.size()), 17);
  sc.printAt(17, 7, "[\xF0]");
  sc.printAt(17, 13, " Hinweis ");
  sc.printAt(18, 6, text);
}

void showError(EditorState& s, const std::string& text) {
  int fg = s.colours.colorMessageFg, bg = s.colours.colorMessageBg;
  if (fg == 0 && bg == 0) {
    fg = 0;
    bg = 7;
  }
  showMessage(s, text, " Fehlermeldung ", fg, bg, 17);
  s.machine.backend.beep();
  s.screen().showCursor(false);
  waitForKeyboard(s);
  if (s.configRead && s.screen().charAt(25, 2) != 0xC4) redrawWindow(s);
  drawFrame(s);
}

KeyCode askKey(EditorState& s, const std::vector<KeyCode>& validKeys, int row, int column,
               bool cursorVisible) {
  for (;;) {
    s.screen().locate(row, column);
    s.screen().showCursor(cursorVisible);
    KeyCode key = waitForKey(s);
    for (const KeyCode& k : validKeys)
      if (!k.empty() && key == k) return key.size() == 1 ? KeyCode(1, upperCp437(key[0])) : key;
  }
}

ClickZones yesNoZones(int buttonColumn) {
  return {zoneAt(17, 7, 9, keys::kEsc),  // the close box "[\xF0]" of the hint
          zoneAt(18, buttonColumn, buttonColumn + 2, "J"), zoneAt(18, buttonColumn + 4, buttonColumn + 6, "N"),
          helpKeyZone()};
}

YesNo askYesNo(EditorState& s, const std::string& question, const std::string& context) {
  const int buttonColumn = static_cast<int>(question.size()) - 1;
  showHint(s, question);
  drawYesNoButtons(s, 18, buttonColumn, s.colours.colorIndicatorFg, s.colours.colorIndicatorBg,
                   s.colours.colorIndicatorFg);
  DialogScope scope(s, context, yesNoZones(buttonColumn));
  const std::vector<KeyCode> answers = {"J", "N", "j", "n", keys::kEsc, s.config.keyHelp};
  KeyCode answer;
  for (;;) {
    answer = askKey(s, answers, 1, 1, 0);
    if (answer == "J" || answer == "N" || answer == keys::kEsc) break;
    showManual(s, s.carried.helpPath);
  }
  if (answer == "J") return YesNo::Yes;
  if (answer == "N") return YesNo::No;
  repaintTextRows(s, 17);
  return YesNo::Cancelled;
}

void drawYesNoButtons(EditorState& s, int row, int column, int fg, int bg, int outerBg) {
  Screen& sc = s.screen();
  sc.color(fg, bg);
  sc.putChar(row, column + 1, 'J');
  sc.putChar(row, column + 5, 'N');
  sc.color(bg, outerBg);
  sc.putChar(row, column, 0xDE);
  sc.putChar(row, column + 2, 0xDD);
  sc.putChar(row, column + 4, 0xDE);
  sc.putChar(row, column + 6, 0xDD);
}

void repaintTextRows(EditorState& s, int row) {
  Screen& sc = s.screen();
  const ColourSet& c = s.colours;
  const int L = s.layout.leftMargin, R = s.layout.rightMargin;
  for (int r = row; r <= row + 2; ++r) {
    sc.color(c.colorFrame, c.colorBackground);
    sc.printAt(r, 1, std::string(static_cast<size_t>(std::max(0, L)), ' ') + "\xB3");
    drawTextRow(s, r, s.view.topLine + r - s.rows.firstText);
    sc.color(c.colorFrame, c.colorBackground);
    sc.printAt(r, R + 2, "\xB0" + std::string(static_cast<size_t>(std::max(0, 78 - R)), ' '));
  }
  // The scroll-bar thumb may sit in one of these rows.
  if (s.rows.thumb >= row && s.rows.thumb <= row + 2) {
    sc.color(c.colorBackground, c.colorFrame);
    sc.putChar(s.rows.thumb, R + 2, 0xB0);
  }
}

std::string saveScreenRows(EditorState& s, int fromRow, int toRow) {
  return s.screen().saveRows(fromRow, toRow);
}

void restoreScreenRows(EditorState& s, const std::string& rows, int row) {
  s.screen().restoreRows(rows, row);
}

void clearArea(EditorState& s, int fromRow, int toRow, int fromColumn, int toColumn, int bg) {
  Screen& sc = s.screen();
  sc.fill(fromRow, toRow, fromColumn, toColumn, ' ', makeAttr(sc.fg(), bg));
}

}  // namespace orv

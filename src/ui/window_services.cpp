/*
 * Draws framed boxes straight onto the text screen and runs the short dialogs made of them:
 * messages, hints, errors and the yes/no question. The frame functions print in the current
 * colour, so callers set it first and then put title, text and buttons over the finished frame.
 * Drawing a box saves nothing beneath it; the covered rows come back by being redrawn, or from
 * rows saved beforehand.
 */
#include "ui/window_services.h"

#include <algorithm>

#include "core/display.h"
#include "ui/key_wait.h"
#include "core/string_helpers.h"
#include "ui/click_zones.h"
#include "ui/dialog_scope.h"
#include "ui/help_viewer.h"
#include "platform/machine/keys.h"

namespace orv {

namespace {

// The inside of a frame: the box less its blank margin columns and its lines.
size_t insideWidth(const Box& box) { return static_cast<size_t>(std::max(0, box.width - 4)); }

}  // namespace

void drawBoxFrame(EditorState& s, const Box& box) {
  Screen& sc = s.screen();
  const size_t w = insideWidth(box);
  sc.printAt(box.top, box.left, " \xDA" + std::string(w, '\xC4') + "\xB7 ");
  for (int row = box.top + 1; row < box.bottom(); ++row)
    sc.printAt(row, box.left, " \xB3" + std::string(w, ' ') + "\xBA ");
  sc.printAt(box.bottom(), box.left, " \xD4" + std::string(w, '\xCD') + "\xBC ");
}

void drawWindowFrame(EditorState& s, const Box& box) {
  Screen& sc = s.screen();
  const size_t w = insideWidth(box);
  std::string top = " \xC9" + std::string(w, '\xCD') + "\xBB ";
  const Box close = box.closeBox();
  // The offset counts from the box's left edge because top includes the blank margin column. Three
  // characters replace three, so the border keeps its length.
  top.replace(static_cast<size_t>(close.left - box.left), 3, "[\xF0]");
  sc.printAt(box.top, box.left, top);
  // Only the two edges are printed here, so whatever stands inside the window survives a redraw of
  // its frame.
  for (int row = box.top + 1; row < box.bottom(); ++row) {
    sc.printAt(row, box.left, " \xBA");
    sc.printAt(row, box.right() - 1, "\xBA ");
  }
  sc.printAt(box.bottom(), box.left, " \xC8" + std::string(w, '\xCD') + "\xBC ");
}

void showMessage(EditorState& s, const std::string& text, const std::string& title, int fg, int bg,
                 int row) {
  Screen& sc = s.screen();
  sc.color(fg, bg);
  const Box box = messageBox(row, static_cast<int>(text.size()));
  drawBoxFrame(s, box);
  sc.showCursor(false);
  sc.printAt(box.top, box.left + 2, title);
  sc.printAt(box.top + 1, box.left + 2, text);
}

Box hintBox(const std::string& text) { return messageBox(17, static_cast<int>(text.size())); }

void showHint(EditorState& s, const std::string& text) {
  Screen& sc = s.screen();
  sc.color(s.colours.colorKeyName, s.colours.colorFrame);
  const Box box = hintBox(text);
  drawBoxFrame(s, box);
  sc.printAt(box.top, box.closeBox().left, "[\xF0]");
  sc.printAt(box.top, box.left + 9, " Hinweis ");
  sc.printAt(box.top + 1, box.left + 2, text);
}

void showError(EditorState& s, const std::string& text) {
  int fg = s.colours.colorMessageFg, bg = s.colours.colorMessageBg;
  // Both colours at 0 would print black on black and hide the message, so it falls back to black
  // on light grey.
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
    // The comparison is exact and comes before the upper-casing, so a caller that accepts both
    // cases must list both "J" and "j". Empty entries, such as a help key that is not set, match
    // nothing; a key outside the list is dropped and the wait goes on.
    for (const KeyCode& k : validKeys)
      if (!k.empty() && key == k) return key.size() == 1 ? KeyCode(1, upperCp437(key[0])) : key;
  }
}

ClickZones yesNoButtonZones(const Box& buttons) {
  return {zoneOver(buttons.part(0, 0, 3), "J"), zoneOver(buttons.part(0, 4, 3), "N")};
}

namespace {

// The question's buttons over the last seven characters of its text.
Box questionButtons(int buttonColumn) { return yesNoButtons(18, buttonColumn); }

}  // namespace

ClickZones yesNoZones(int buttonColumn) {
  // Any hint box has its close box in the same place, whatever its width.
  ClickZones zones = {zoneOver(hintBox("").closeBox(), keys::kEsc)};
  for (ClickZone& z : yesNoButtonZones(questionButtons(buttonColumn))) zones.push_back(std::move(z));
  zones.push_back(helpKeyZone());
  return zones;
}

YesNo askYesNo(EditorState& s, const std::string& question, ScreenContext context) {
  // A question of 30 characters gives column 29, so the buttons take columns 29 to 35 of row 18.
  // They must be drawn after the hint, whose text would otherwise overwrite them.
  const int buttonColumn = static_cast<int>(question.size()) - 1;
  showHint(s, question);
  drawYesNoButtons(s, questionButtons(buttonColumn), s.colours.colorIndicatorFg, s.colours.colorIndicatorBg,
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
  // Only Esc repaints rows 17 to 19 here; after J or N that is left to the caller.
  repaintTextRows(s, 17);
  return YesNo::Cancelled;
}

void drawYesNoButtons(EditorState& s, const Box& buttons, int fg, int bg, int outerBg) {
  Screen& sc = s.screen();
  const int row = buttons.top, column = buttons.left;
  sc.color(fg, bg);
  sc.putChar(row, column + 1, 'J');
  sc.putChar(row, column + 5, 'N');
  // The button's background becomes the foreground of the half blocks at its sides, so each button
  // reaches half a cell past its letter on the left and right.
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
    // The colour is set again because drawing the text row may have changed it.
    sc.color(c.colorFrame, c.colorBackground);
    // The scroll bar stands in column R + 2, and the blanks after it run to column 80.
    sc.printAt(r, R + 2, "\xB0" + std::string(static_cast<size_t>(std::max(0, 78 - R)), ' '));
  }
  // The scroll-bar thumb may sit in one of these rows.
  if (s.rows.thumb >= row && s.rows.thumb <= row + 2) {
    // The loop has just painted the bar over the thumb, so it is put back last: the same character
    // with the two colours swapped.
    sc.color(c.colorBackground, c.colorFrame);
    sc.putChar(s.rows.thumb, R + 2, 0xB0);
  }
}

SavedRows saveScreenRows(EditorState& s, int fromRow, int toRow) {
  return s.screen().saveRows(fromRow, toRow);
}

void restoreScreenRows(EditorState& s, const SavedRows& rows, int row) {
  s.screen().restoreRows(rows, row);
}

void clearArea(EditorState& s, int fromRow, int toRow, int fromColumn, int toColumn, int bg) {
  Screen& sc = s.screen();
  // The blanks keep the current foreground and change only the background.
  sc.fill(fromRow, toRow, fromColumn, toColumn, ' ', makeAttr(sc.fg(), bg));
}

}  // namespace orv

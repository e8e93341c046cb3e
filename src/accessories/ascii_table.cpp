/*
 * Draws a 16 by 16 grid of character codes over the text window and lets the user pick one by
 * arrow keys and Enter or by a click. The drawing, the cell marker and the mouse lookup all derive
 * positions from the same cell box and the title row, so what is drawn and what is hit agree. Both
 * ways of picking meet in one check, and an accepted code is typed only after the dialog has
 * closed.
 */
#include "accessories/ascii_table.h"

#include <cstdio>
#include <string>

#include "edit/editing.h"
#include "platform/machine/keys.h"
#include "ui/click_zones.h"
#include "ui/dialog_scope.h"
#include "ui/help_viewer.h"
#include "ui/key_wait.h"

namespace orv {

namespace {

// The frame's rows count from the title row, the first of the windows that
// move with the status line.
constexpr Box kFrame{1, 22, 37, 18};
constexpr Box kCloseBox = kFrame.part(0, 2, 3);
constexpr Box kCells = kFrame.part(1, 3, 31, 16);  // 16 rows of 16 codes, a blank between two
constexpr int kBoxLeft = kFrame.left;
constexpr int kFirstCellColumn = kCells.left;
constexpr int kStartCode = 240;

// The high hex digit picks the row, the low one the column: 65 (hex 41) lands at title + 6, column
// 27. asciiCellAt is the inverse and must change along with these two.
int cellRow(int title, int code) { return title + kCells.top + code / 16; }
int cellColumn(int code) { return kFirstCellColumn + 2 * (code % 16); }

void drawTable(EditorState& s, int title) {
  Screen& sc = s.screen();
  const ColourSet& c = s.colours;
  sc.color(c.colorDialogFg, c.colorDialogBg);
  const int top = title + kFrame.top, bottom = title + kFrame.bottom();
  sc.printAt(top, kBoxLeft, " \xC9" + std::string(33, '\xCD') + "\xBB ");
  sc.printAt(top, kCloseBox.left, "[\xF0]" + std::string(12, '\xCD') + "[Hex   ]\xCD[Dez    ]");
  for (int row = top + 1; row < bottom; ++row) sc.printAt(row, kBoxLeft, " \xBA" + std::string(33, ' ') + "\xBA ");
  sc.printAt(bottom, kBoxLeft, " \xC8" + std::string(33, '\xCD') + "\xBC ");
  for (int code = 0; code < 256; ++code) sc.putChar(cellRow(title, code), cellColumn(code), static_cast<uint8_t>(code));
  sc.color(c.colorAccessoryTitleFg, c.colorAccessoryTitleBg);
  sc.printAt(title, kBoxLeft, "           ASCII - Tabelle           ");
}

// The side markers stand in the blank columns around the cell, so switching off writes blanks
// there and puts the character back in the dialog colours. The hex and decimal fields keep their
// old value until the next mark overwrites them.
void mark(EditorState& s, int title, int code, bool on) {
  Screen& sc = s.screen();
  const ColourSet& c = s.colours;
  const int row = cellRow(title, code), col = cellColumn(code);
  sc.color(c.colorDialogFg, c.colorDialogBg);
  sc.putChar(row, col - 1, on ? 0xDE : ' ');
  sc.putChar(row, col + 1, on ? 0xDD : ' ');
  if (on) sc.color(c.colorAccessoryTitleFg, c.colorAccessoryTitleBg);
  sc.putChar(row, col, static_cast<uint8_t>(code));
  if (!on) return;
  // "%3d" fills three characters plus the terminator, so four bytes just hold codes up to 255.
  char hex[4], dec[4];
  std::snprintf(hex, sizeof hex, "%02X", code);
  std::snprintf(dec, sizeof dec, "%3d", code);
  sc.color(c.colorDialogFg, c.colorDialogBg);
  // Columns 44 and 53 are the blanks after "Hex " and "Dez " in the top border that drawTable
  // prints; they move with that string and the frame's left edge.
  sc.printAt(title + 1, 44, hex);
  sc.printAt(title + 1, 53, dec);
}

}  // namespace

std::optional<int> asciiCellAt(int titleRow, int row, int col) {
  const int r = row - titleRow - kCells.top;
  const int x = col - kFirstCellColumn;
  // Cells stand at even offsets 0 to 30; an odd offset is a marker column.
  if (r < 0 || r >= kCells.height || x < 0 || x >= kCells.width || x % 2 != 0) return std::nullopt;
  return r * 16 + x / 2;
}

bool typeableCode(int code) { return code != 0 && code != 10 && code != 13 && code != 26; }

void asciiTable(EditorState& s) {
  // The table moves with the text window.
  const int title = windowBase(s);
  const KeyCode esc = keys::kEsc;
  ClickZones zones = {
      zoneOver(kCloseBox.part(title, 0, kCloseBox.width), esc),
      zoneOver(kCells.part(title, 0, kCells.width, kCells.height),
               [title](EditorState&, int row, int col) {
                 KeyPress p;
                 p.fromMouse = true;
                 p.pickedNumber = asciiCellAt(title, row, col);
                 return p;
               }),
  };
  std::optional<int> chosen;
  {
    DialogScope scope(s, ScreenContext::AsciiTable, std::move(zones), {2, 23});
    s.screen().showCursor(false);
    drawTable(s, title);
    int code = kStartCode;
    for (;;) {
      mark(s, title, code, true);
      const KeyPress p = waitForPress(s);
      mark(s, title, code, false);
      // -1 means no pick, since 0 is itself a cell of the table.
      int pick = -1;
      if (p.pickedNumber) pick = *p.pickedNumber;
      else if (p.key == keys::kEnter) pick = code;
      if (pick >= 0) {
        if (typeableCode(pick)) {
          chosen = pick;
          break;
        }
        s.machine.backend.beep();
        continue;
      }
      if (p.key == esc) break;
      // Left and right wrap within the row, 255 going to 240; adding 15 steps back one without a
      // negative remainder. Up and down wrap within the column, 250 going down to 10.
      if (p.key == keys::kRight) code = code / 16 * 16 + (code % 16 + 1) % 16;
      else if (p.key == keys::kLeft) code = code / 16 * 16 + (code % 16 + 15) % 16;
      else if (p.key == keys::kDown) code = (code + 16) % 256;
      else if (p.key == keys::kUp) code = (code + 240) % 256;
      else if (!s.config.keyHelp.empty() && p.key == s.config.keyHelp) showManual(s, s.carried.helpPath);
    }
  }
  if (!chosen) return;
  s.lastKey = KeyCode(1, static_cast<char>(*chosen));
  // Typed as the main loop types it: a refused character moves nothing.
  typeCharacter(s, s.lastKey);
}

}  // namespace orv

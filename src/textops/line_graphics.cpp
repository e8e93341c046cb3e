#include "textops/line_graphics.h"

#include <string>
#include <vector>

#include "config/key_codes.h"
#include "core/display.h"
#include "edit/editing.h"
#include "ui/key_wait.h"
#include "core/string_helpers.h"
#include "platform/machine/cp437.h"
#include "textops/junctions.h"
#include "ui/click_zones.h"
#include "ui/dialog_scope.h"
#include "ui/help_viewer.h"
#include "platform/machine/keys.h"

namespace orv {

namespace {

// Indexed by letter - 'A', with the entries in PenSet's order; the rows have to follow the order
// in which the menu shows the forms.
const PenSet kLineForms[4] = {
    {218, 191, 192, 217, 196, 179},
    {213, 184, 212, 190, 205, 179},
    {214, 183, 211, 189, 196, 186},
    {201, 187, 200, 188, 205, 186},
};
// Indexed by letter - 'E': the first five belong to the upper fill row of the menu, the last five
// to the lower one.
const uint8_t kFills[10] = {176, 177, 178, 219, 126, 220, 223, 221, 222, 247};

// Row positions in this picture are used as numbers elsewhere: letters go to rows 4 to 10, 12 and
// 14, the cursor to row 17, and the window ends at row 18. A row added here means changing
// drawMenu, graphicsMenuZones and choosePen too.
const char* const kMenuRows[] = {
    " ╔═[≡]════════════════════════════╗ ",
    " ║          G R A F I K           ║ ",
    " ╟────────────────────────────────╢ ",
    " ║                                ║ ",
    " ║  Linienform  -   -   ┌───┘     ║ ",
    " ║                                ║ ",
    " ║  Linienform  -   -   ╒═══╛     ║ ",
    " ║                                ║ ",
    " ║  Linienform  -   -   ╓───╜     ║ ",
    " ║                                ║ ",
    " ║  Linienform  -   -   ╔═══╝     ║ ",
    " ║                                ║ ",
    " ║   = ░   = ▒   = ▓   = █   = ~  ║ ",
    " ║                                ║ ",
    " ║   = ▄   = ▀   = ▌   = ▐   = ≈  ║ ",
    " ║                                ║ ",
    " ╟────────────────────────────────╢ ",
    " ║   Bitte wählen Sie   -   -     ║ ",
    " ╚════════════════════════════════╝ ",
};

// Its rows count from the first row of the windows that move with the
// status line.
constexpr Box kMenu{0, 19, 36, 19};

int menuTop(const EditorState& s) { return belowBase(s, kMenu).top; }

// A choice of the menu: the cells a click takes and its letter among them.
struct MenuChoice {
  Box cells;
  int letterAt;  // from the cells' first column
  char letter;
};

std::vector<MenuChoice> menuChoices() {
  std::vector<MenuChoice> choices;
  for (int i = 0; i < 4; ++i) choices.push_back({kMenu.part(4 + 2 * i, 2, 32), 16, static_cast<char>('A' + i)});
  // The five fill characters of a row, each behind its letter and "=".
  const int from[] = {3, 8, 14, 20, 26}, width[] = {5, 6, 6, 6, 7}, letterAt[] = {1, 2, 2, 2, 2};
  for (int i = 0; i < 5; ++i) {
    choices.push_back({kMenu.part(12, from[i], width[i]), letterAt[i], static_cast<char>('E' + i)});
    choices.push_back({kMenu.part(14, from[i], width[i]), letterAt[i], static_cast<char>('J' + i)});
  }
  return choices;
}

}  // namespace

// The close box, each line form's row and each fill character with its
// letter.
ClickZones graphicsMenuZones() {
  ClickZones zones = {zoneBelowBase(kMenu.closeBox(), keys::kEsc)};
  for (const MenuChoice& c : menuChoices()) zones.push_back(zoneBelowBase(c.cells, KeyCode(1, c.letter)));
  zones.push_back(helpKeyZone());
  return zones;
}

namespace {

void drawMenu(EditorState& s) {
  Screen& sc = s.screen();
  const int r = menuTop(s);
  sc.color(s.colours.colorDialogFg, s.colours.colorDialogBg);
  int row = r;
  for (const char* text : kMenuRows) sc.printAt(row++, kMenu.left, utf8ToCp437(text));
  sc.color(s.colours.colorDialogInput, s.colours.colorDialogBg);
  for (const MenuChoice& c : menuChoices())
    sc.putChar(r + c.cells.top, c.cells.left + c.letterAt, static_cast<uint8_t>(c.letter));
}

// ---------------------------------------------------------------------------
// Drawing mode.

struct Pen {
  bool on = true;
  bool eraser = false;
  // The pen and eraser keys reset this to kNoMove, so that the next stroke starts straight instead
  // of with a corner.
  int dir = kNoMove;
  int prevDir = kNoMove;
};

void keyWord(EditorState& s, int col, const char* word) {
  s.screen().color(s.colours.colorKeyName, s.colours.colorFrame);
  s.screen().printAt(s.rows.ruler, col, word);
}

void drawHelpRow(EditorState& s, const Pen& pen) {
  Screen& sc = s.screen();
  sc.color(s.colours.colorKeyLabel, s.colours.colorFrame);
  if (pen.on) {
    sc.printAt(s.rows.ruler, 13, " [ Return ] = Zeichenstift      [ Space ] = Radieren     ");
  } else {
    sc.printAt(s.rows.ruler, 13, " [ Return ] = Zeichenstift      ");
    // Blanks columns 45 to 69, where the eraser's help stands while the pen is on; the text just
    // printed ends at column 44.
    sc.printAt(s.rows.ruler, 45, std::string(25, ' '));
  }
  keyWord(s, 40, pen.on ? "aus" : "ein");
  if (pen.on) keyWord(s, 66, pen.eraser ? "aus" : "ein");
}

// Rows beyond the capacity are no part of the drawing: what was drawn
// there could not be kept.
bool insideArea(const EditorState& s, int row, int col) {
  if (col < 2 + s.layout.leftMargin || col > s.layout.rightMargin + 1) return false;
  if (row < s.rows.firstText || row > s.rows.lastText) return false;
  return s.view.topLine + (row - s.rows.firstText) <= s.text.maxLines();
}

void writePenCharacter(EditorState& s, const PenSet& set, const Pen& pen) {
  uint8_t ch = penCharacter(set, pen.dir, pen.prevDir, pen.eraser);
  const std::string& line = curLineText(s);
  const size_t at = static_cast<size_t>(s.view.curCol - 2 - s.layout.leftMargin);
  CharSet& cs = s.text.charset();
  if (at < line.size()) {
    // Lines join by their CP437 box characters, whatever code a UTF-8
    // text gave them.
    const uint8_t standing = cs.cp437Of(static_cast<uint8_t>(line[at])).value_or(0);
    if (standing > 178 && !pen.eraser) ch = mergeJunction(ch, standing);
  }
  insertTyped(s, cs.fromCp437(std::string(1, static_cast<char>(ch))));
}

}  // namespace

// Expects upper case, which choosePen provides; pen stays untouched when the result is false.
bool penSetForLetter(char letter, PenSet& pen) {
  if (letter >= 'A' && letter <= 'D') {
    pen = kLineForms[letter - 'A'];
    return true;
  }
  if (letter >= 'E' && letter <= 'N') {
    // The zeros mark a fill: penCharacter tests entry 1 and then takes entry 0 whatever the
    // direction.
    pen = {kFills[letter - 'E'], 0, 0, 0, 0, 0};
    return true;
  }
  return false;
}

// Later rules override earlier ones, so their order matters. The comparisons rest on the numbering
// of Direction: below 3 is no move or a horizontal one, above 2 is vertical.
uint8_t penCharacter(const PenSet& pen, int dir, int prevDir, bool eraserOn) {
  // Remains for the two turns that no rule below names: right after down, and up after left.
  uint8_t ch = pen[2];
  if (dir < 3 && prevDir < 3) ch = pen[4];
  // kNoMove counts as below 3, so a vertical start needs its own test; without it the first step
  // up or down would write a corner.
  if (dir > 2 && (prevDir > 2 || prevDir == kNoMove)) ch = pen[5];
  if ((dir == kLeft && prevDir == kDown) || (dir == kUp && prevDir == kRight)) ch = pen[3];
  if ((dir == kDown && prevDir == kRight) || (dir == kLeft && prevDir == kUp)) ch = pen[1];
  if ((dir == kDown && prevDir == kLeft) || (dir == kRight && prevDir == kUp)) ch = pen[0];
  // Has to follow the corner rules, which would pick a 0 entry of a fill. The eraser comes last
  // and beats both.
  if (pen[1] == 0) ch = pen[0];
  if (eraserOn) ch = ' ';
  return ch;
}

namespace {

// The choice; false for Esc.
bool choosePen(EditorState& s, PenSet& pen) {
  const int r = menuTop(s);
  // The window reaches beyond a narrow text window, which a redraw of the
  // text alone would leave covered.
  DialogScope scope(s, ScreenContext::GraphicsMenu, graphicsMenuZones(), rowsOf(belowBase(s, kMenu)));
  drawMenu(s);
  Screen& sc = s.screen();
  for (;;) {
    sc.setCursorShape(6, 7);
    sc.locate(r + 17, 45);
    sc.showCursor(true);
    const KeyCode key = waitForKey(s);
    if (!s.config.keyHelp.empty() && key == s.config.keyHelp) {
      showManual(s, s.carried.helpPath);
      continue;
    }
    if (key == keys::kEsc) return false;
    if (key.size() == 1 && penSetForLetter(upperCp437(key[0]), pen)) return true;
  }
}

}  // namespace

void showGraphicsMenu(EditorState& s) {
  PenSet pen{};
  if (!choosePen(s, pen)) {
    // The menu covers the border, the margin and the scroll bar as well
    // when the margins are narrow or moved in.
    drawFrame(s);
    redrawWindow(s);
    setCursorShape(s, s.insertMode);
    return;
  }
  redrawWindow(s);
  drawFrame(s);
  drawWithPen(s, pen);
  setCursorShape(s, s.insertMode);
  drawFrame(s);
  s.ruler.markOff = false;
  drawColumnMark(s);
  s.text.setModified();
}

void drawWithPen(EditorState& s, const PenSet& set) {
  Screen& sc = s.screen();
  if (s.view.curCol > s.layout.rightMargin + 1) s.view.curCol = s.layout.rightMargin + 1;
  const bool savedInsert = s.insertMode;
  s.insertMode = false;
  s.ruler.markOff = true;
  Pen pen;
  DialogScope scope(s, ScreenContext::Drawing);
  drawHelpRow(s, pen);
  for (;;) {
    sc.setCursorShape(0, 7);
    sc.locate(cursorRow(s), s.view.curCol);
    sc.showCursor(true);
    const KeyCode key = waitForKey(s);
    if (!s.config.keyGraphics.empty() && key == s.config.keyGraphics) break;
    if (!s.config.keyHelp.empty() && key == s.config.keyHelp) {
      showManual(s, s.carried.helpPath);
    } else if (key == keys::kEnter) {
      pen.dir = kNoMove;
      pen.on = !pen.on;
      pen.eraser = false;
      drawHelpRow(s, pen);
    } else if (key == " ") {
      if (pen.on) {
        pen.dir = kNoMove;
        pen.eraser = !pen.eraser;
        drawHelpRow(s, pen);
      }
    } else if (isExtended(key)) {
      int dr = 0, dc = 0, dir = kNoMove;
      switch (scanCode(key)) {
        case scan::kRight: dc = 1; dir = kRight; break;
        case scan::kLeft: dc = -1; dir = kLeft; break;
        case scan::kUp: dr = -1; dir = kUp; break;
        case scan::kDown: dr = 1; dir = kDown; break;
        default: break;
      }
      // At the edge nothing is written: the next turn would merge with a
      // character drawn for a move that never happened.
      if (dir != kNoMove && insideArea(s, cursorRow(s) + dr, s.view.curCol + dc)) {
        pen.dir = dir;
        if (pen.on) writePenCharacter(s, set, pen);
        s.view.curCol += dc;
        s.view.curLine += dr;
      }
    }
    pen.prevDir = pen.dir;
    if (s.view.curLine <= s.text.maxLines()) s.text.extendTo(s.view.curLine);
    // The drawing shows as it goes; the status line follows the cursor.
    paintChanges(s);
    drawPageLine(s);
  }
  s.insertMode = savedInsert;
}

}  // namespace orv

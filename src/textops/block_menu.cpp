/*
 * Draws the block menu and feeds keys to runBlockCommand until one of them ends it. showBlockMenu
 * turns menu mode on and hides the cursor; runBlockCommand reverses both. A click on an entry
 * becomes that entry's letter, so mouse and keyboard take the same path. The highlighting only
 * shows what the block marks allow: keys are not filtered here but judged when the command runs.
 */
#include "textops/block_menu.h"

#include <string>

#include "textops/block_commands.h"
#include "ui/click_zones.h"
#include "ui/window_services.h"
#include "ui/dialog_scope.h"
#include "ui/key_wait.h"
#include "platform/machine/keys.h"

namespace orv {

namespace {

// The entries and, row by row, the highlighted letter that chooses each.
const char kLetters[] = "BEAKVL/GnIdpuSR";
const char* const kEntries[] = {
    "  Beginn         ", "  Ende           ", "  Aufheben       ", "  Kopieren       ",
    "  Verschieben    ", "  L\x94schen        ", "  ASCII / ANSI   ", "  Gro\xE1schrift    ",
    "  Kleinschrift   ", "  Information    ", "  Laden          ", "  Speichern      ",
    "  Drucken        ", "  Sortieren      ", "  R\x84nder/Format  "};

// Its rows count from the first row of the windows that move with the
// status line.
constexpr Box kMenu{0, 16, 21, 19};
// The drawing code adds this top row, 3, to the menu's own, which works because kMenu starts at
// row 0.
constexpr Box kEntryRows = kMenu.part(3, 2, 17, 15);

// The column is a fixed screen column: entries start at 16 + 2 = 18, so the slash at offset 8 of
// entry 6 is at 26. Moving kMenu sideways means changing these too.
struct HotLetter {
  int entry;   // 0 = Beginn
  int column;
  enum When { Always, WithBegin, WithBlock } when;
};

const HotLetter kHotLetters[] = {
    {0, 20, HotLetter::Always},     {10, 22, HotLetter::Always},    {1, 20, HotLetter::WithBegin},
    {2, 20, HotLetter::WithBlock},  {3, 20, HotLetter::WithBlock},  {4, 20, HotLetter::WithBlock},
    {5, 20, HotLetter::WithBlock},  {6, 26, HotLetter::WithBlock},  {7, 20, HotLetter::WithBlock},
    {8, 24, HotLetter::WithBlock},  {9, 20, HotLetter::WithBlock},  {11, 21, HotLetter::WithBlock},
    {12, 22, HotLetter::WithBlock}, {13, 20, HotLetter::WithBlock}, {14, 20, HotLetter::WithBlock}};

}  // namespace

int blockMenuTop(const EditorState& s) { return belowBase(s, kMenu).top; }

void showBlockMenu(EditorState& s) {
  Screen& sc = s.screen();
  const ColourSet& c = s.colours;
  const Box menu = belowBase(s, kMenu);
  const int r = menu.top;
  sc.color(c.colorDialogFg, c.colorDialogBg);
  drawWindowFrame(s, menu);
  sc.printAt(r + 1, menu.left + 2, "    B L O C K    ");
  sc.printAt(r + 2, menu.left, " \xC7" + std::string(17, '\xC4') + "\xB6 ");
  for (int i = 0; i < 15; ++i) sc.printAt(r + kEntryRows.top + i, menu.left + 2, kEntries[i]);

  const bool marked = s.text.blockEnd() != 0;
  sc.color(c.colorHotKey, c.colorDialogBg);
  for (const HotLetter& h : kHotLetters) {
    if (h.when == HotLetter::WithBegin && s.text.blockStart() == 0) continue;
    if (h.when == HotLetter::WithBlock && !marked) continue;
    const int row = r + kEntryRows.top + h.entry;
    // Writes the character already there again in the hot-key colour, so the letter need not be
    // stored in the table.
    sc.putChar(row, h.column, sc.charAt(row, h.column));
  }
  sc.showCursor(false);
  s.cursorVisible = false;
  s.block.blockMenuMode = true;
}

ClickZones blockMenuZones() {
  return {zoneBelowBase(kMenu.closeBox(), keys::kEsc),
          zoneBelowBase(kEntryRows, [](EditorState& s, int row, int) {
            // The clicked row less the first entry's row is the index into kLetters: the seventh
            // entry gives 6, the slash.
            return pressOf(KeyCode(1, kLetters[row - belowBase(s, kEntryRows).top]));
          })};
}

// The scope lasts until the chosen command has finished, not just until the key arrives.
void blockMenuCommand(EditorState& s) {
  DialogScope scope(s, ScreenContext::BlockMenu, blockMenuZones());
  showBlockMenu(s);
  // The menu key itself leaves the menu waiting.
  while (runBlockCommand(s, waitForKey(s))) {
  }
}

}  // namespace orv

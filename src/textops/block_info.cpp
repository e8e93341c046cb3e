#include "textops/block_info.h"

#include <string>

#include "core/display.h"
#include "ui/click_zones.h"
#include "ui/dialog_scope.h"
#include "ui/key_wait.h"
#include "platform/machine/keys.h"

namespace orv {

namespace {

const char* const kInfoRows[] = {
    " \xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB ",
    " \xBA   Block-Informationen   \xBA ",
    " \xC7\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB6 ",
    " \xBA    erste Zeile:         \xBA ",
    " \xBA   letzte Zeile:         \xBA ",
    " \xBA   Zeilenanzahl:         \xBA ",
    " \xC7\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB6 ",
    (" \xBA  --  Taste dr\x81" "cken  --  \xBA "),
    " \xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC "};

constexpr Box kBox{10, 30, 29, 9};
constexpr int kTop = kBox.top;
constexpr int kLeft = kBox.left;
constexpr int kNumberColumn = 49;
constexpr int kNumberWidth = 8;  // up to the frame

// A blank and the number; a number too long for that drops the blank, so
// the frame stays whole.
std::string numberField(long long n) {
  std::string text = " " + std::to_string(n);
  if (text.size() > static_cast<size_t>(kNumberWidth)) text.erase(0, text.size() - kNumberWidth);
  return text;
}

}  // namespace

void showBlockInfo(EditorState& s) {
  redrawWindow(s);
  drawFrame(s);
  // A context of its own, so that a click cannot place the cursor under the
  // window; a click on the window counts as the key it asks for.
  DialogScope scope(s, ScreenContext::BlockInfo,
                    {zoneOver(kBox.part(0, 1, kBox.width - 2, kBox.height), keys::kEsc)});
  Screen& sc = s.screen();
  const ColourSet& c = s.colours;
  sc.showCursor(false);
  sc.color(c.colorDialogFg, c.colorDialogBg);
  for (int i = 0; i < 9; ++i) sc.printAt(kTop + i, kLeft, kInfoRows[i]);
  sc.color(c.colorDialogInput, c.colorDialogBg);
  sc.printAt(13, kNumberColumn, numberField(s.text.blockStart()));
  sc.printAt(14, kNumberColumn, numberField(s.text.blockEnd()));
  sc.printAt(15, kNumberColumn, numberField(int64_t{s.text.blockEnd()} - s.text.blockStart() + 1));
  waitForKey(s);
}

}  // namespace orv

#include "textops/block_marking.h"

#include "core/cursor_commands.h"
#include "core/display.h"

namespace orv {

void toggleBlockMark(EditorState& s) {
  Document& t = s.text;
  if (t.blockStart() == 0) {
    t.setBlock(s.view.curLine, 0);
    showPrefixIndicator(s, "Bl");
    return;
  }
  if (s.view.curLine >= t.blockStart())
    t.setBlock(t.blockStart(), s.view.curLine);
  else
    t.clearBlock();
  showPrefixIndicator(s, "  ");
}

void extendBlockDown(EditorState& s) {
  cursorDown(s);
  Document& t = s.text;
  const int32_t left = s.view.curLine - 1;
  if (t.blockEnd() != 0 && t.blockEnd() != s.view.curLine - 2 && s.view.curLine != t.lineCount()) t.clearBlock();
  // An open begin (from the mark key) is completed down to the line just
  // left; below that line it cannot be, so the marking starts afresh there.
  if (t.blockStart() != 0 && t.blockEnd() == 0) {
    if (t.blockStart() <= left)
      t.setBlock(t.blockStart(), left);
    else
      t.setBlock(left, left);
    showPrefixIndicator(s, "  ");
  } else if (t.blockStart() == 0) {
    t.setBlock(left, left);
  } else if (t.blockEnd() < t.lineCount()) {
    t.setBlock(t.blockStart(), t.blockEnd() + 1);
  }
}

void shrinkBlockUp(EditorState& s) {
  cursorUp(s);
  Document& t = s.text;
  if (s.view.curLine == t.blockEnd()) {
    // A block left without lines goes.
    if (t.blockEnd() - 1 < t.blockStart())
      t.clearBlock();
    else
      t.setBlock(t.blockStart(), t.blockEnd() - 1);
  }
}

}  // namespace orv

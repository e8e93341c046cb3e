#include "textops/block_marking.h"

#include "core/cursor_commands.h"
#include "core/display.h"

namespace orv {

void toggleBlockMark(EditorState& s) {
  if (s.blockStart == 0) {
    s.blockStart = s.curLine;
    s.blockEnd = 0;
    redrawWindow(s);
    showPrefixIndicator(s, "Bl");
    return;
  }
  if (s.curLine >= s.blockStart) {
    s.blockEnd = s.curLine;
  } else {
    s.blockStart = 0;
    s.blockEnd = 0;
  }
  redrawWindow(s);
  showPrefixIndicator(s, "  ");
}

void extendBlockDown(EditorState& s) {
  cursorDown(s);
  const int32_t left = s.curLine - 1;
  if (s.blockEnd != 0 && s.blockEnd != s.curLine - 2 && s.curLine != s.buffer.lineCount) {
    s.blockStart = 0;
    s.blockEnd = 0;
  }
  // An open begin (from the mark key) is completed down to the line just
  // left; below that line it cannot be, so the marking starts afresh there.
  if (s.blockStart != 0 && s.blockEnd == 0) {
    if (s.blockStart <= left) {
      s.blockEnd = left;
    } else {
      s.blockStart = left;
      s.blockEnd = left;
    }
    showPrefixIndicator(s, "  ");
  } else if (s.blockStart == 0) {
    s.blockStart = left;
    s.blockEnd = left;
  } else if (s.blockEnd < s.buffer.lineCount) {
    s.blockEnd += 1;
  }
  redrawWindow(s);
}

void shrinkBlockUp(EditorState& s) {
  cursorUp(s);
  if (s.curLine == s.blockEnd) {
    s.blockEnd -= 1;
    if (s.blockStart > s.blockEnd) {
      s.blockStart = 0;
      s.blockEnd = 0;
    }
  }
  redrawWindow(s);
}

}  // namespace orv

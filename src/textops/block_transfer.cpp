#include "textops/block_transfer.h"

#include <algorithm>

#include "ui/window_services.h"

namespace orv {

namespace {

// The block copied into one piece of memory, which goes back into the
// buffer as one insertion (one undo record however long the block).
LineList blockLines(const EditorState& s, int64_t chars) {
  LineList out;
  out.chars.reserve(static_cast<size_t>(chars));
  out.lengths.reserve(static_cast<size_t>(s.text.blockEnd() - s.text.blockStart() + 1));
  for (int32_t n = s.text.blockStart(); n <= s.text.blockEnd(); ++n) out.add(s.text.line(n));
  return out;
}

int64_t blockChars(const EditorState& s) {
  int64_t chars = 0;
  for (int32_t i = s.text.blockStart(); i <= s.text.blockEnd(); ++i) chars += s.text.length(i);
  return chars;
}

}  // namespace

void keepCursorInWindow(EditorState& s) {
  s.curLine = std::clamp<int32_t>(s.curLine, 1, std::max<int32_t>(s.text.lineCount(), 1));
  s.curRow = std::clamp(s.curRow, s.rows.firstText, s.rows.lastText);
  s.topLine = s.curLine - (s.curRow - s.rows.firstText);
  if (s.topLine < 1) {
    s.topLine = 1;
    s.curRow = s.rows.firstText + s.curLine - 1;
  }
}

void copyBlock(EditorState& s) {
  const int32_t n = s.text.blockEnd() - s.text.blockStart() + 1;
  const int64_t chars = blockChars(s);
  if (!s.text.roomFor(n, chars, Document::Keep::reserve)) {
    showError(s, "  Der Text w\x81rde zu lang werden  -- Taste dr\x81" "cken --  ");
    return;
  }
  // The text below moves down by the block and grows by it; the copy
  // becomes the block.
  s.text.insertLines(s.curLine, blockLines(s, chars));
  s.text.setBlock(s.curLine, s.curLine + n - 1);
  s.text.setModified();
}

void moveBlockToCursor(EditorState& s) {
  const int32_t n = s.text.blockEnd() - s.text.blockStart() + 1;
  const int32_t start = s.text.blockStart();
  if (s.curLine == s.text.blockEnd() + 1) {
    // Directly below the block: it goes behind that line.
    ++s.curLine;
    ++s.curRow;
  }
  LineList lines = blockLines(s, blockChars(s));
  // The count shrinks by the block and grows by it again.
  s.text.deleteLines(start, n);
  if (start < s.curLine) {
    s.curLine -= n;
    if (s.topLine - n >= 1)
      s.topLine -= n;
    else
      s.curRow -= n;
  }
  s.text.insertLines(s.curLine, std::move(lines));
  s.text.setBlock(s.curLine, s.curLine + n - 1);
  // The shifts above can leave the cursor row on the ruler or a key line.
  keepCursorInWindow(s);
  s.text.setModified();
}

void moveBlock(EditorState& s) {
  if (s.text.inBlock(s.curLine)) {
    showError(s, " Block kann nicht in sich selbst verschoben werden  -- Taste dr\x81" "cken  -- ");
    return;
  }
  moveBlockToCursor(s);
}

void deleteBlock(EditorState& s) {
  const int32_t n = s.text.blockEnd() - s.text.blockStart() + 1;
  Document& b = s.text;
  // The text is at least one line; the block goes with its lines.
  const int32_t left = b.lineCount() - n;
  b.deleteLines(b.blockStart(), n);
  b.setModified();
  if (s.topLine + 19 > left) {
    s.topLine = std::max<int32_t>(left - 19, 1);
    // The cursor keeps its screen row.
    s.curLine = s.curRow + s.topLine - s.rows.firstText;
  }
  if (s.curLine > left) {
    s.curLine -= n;
    s.curRow -= n;
  }
  s.curRow = std::max(s.curRow, s.rows.firstText);
  s.curLine = std::max<int32_t>(s.curLine, 1);
  // Deleting the end of a short text can still leave the cursor behind the
  // last line; it goes onto the last one.
  if (s.curLine > b.lineCount()) {
    s.curLine = b.lineCount();
    s.curRow = s.rows.firstText + s.curLine - s.topLine;
  }
  keepCursorInWindow(s);
}

}  // namespace orv

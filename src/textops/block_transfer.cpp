#include "textops/block_transfer.h"

#include <algorithm>

#include "ui/window_services.h"

namespace orv {

namespace {

constexpr int64_t kReserve = 15000;

// The block copied into one piece of memory, which goes back into the
// buffer as one insertion (one undo record however long the block).
LineList blockLines(const EditorState& s, int64_t chars) {
  LineList out;
  out.chars.reserve(static_cast<size_t>(chars));
  out.lengths.reserve(static_cast<size_t>(s.blockEnd - s.blockStart + 1));
  for (int32_t n = s.blockStart; n <= s.blockEnd; ++n) out.add(s.buffer.line(n));
  return out;
}

int64_t blockChars(const EditorState& s) {
  int64_t chars = 0;
  for (int32_t i = s.blockStart; i <= s.blockEnd; ++i) chars += s.buffer.length(i);
  return chars;
}

}  // namespace

void keepCursorInWindow(EditorState& s) {
  s.curLine = std::clamp<int32_t>(s.curLine, 1, std::max<int32_t>(s.buffer.lineCount, 1));
  s.curRow = std::clamp(s.curRow, s.rows.firstText, s.rows.lastText);
  s.topLine = s.curLine - (s.curRow - s.rows.firstText);
  if (s.topLine < 1) {
    s.topLine = 1;
    s.curRow = s.rows.firstText + s.curLine - 1;
  }
}

void copyBlock(EditorState& s) {
  const int32_t n = s.blockEnd - s.blockStart + 1;
  const int64_t chars = blockChars(s);
  const int64_t needed = chars + TextBuffer::kLineOverhead * n;
  if (int64_t{s.buffer.lineCount} + n > s.buffer.maxLines() || freeTextMemory(s) - needed < kReserve) {
    showError(s, "  Der Text w\x81rde zu lang werden  -- Taste dr\x81" "cken --  ");
    return;
  }
  // The text below moves down by the block and grows by it.
  s.buffer.insertLines(s.curLine, blockLines(s, chars));
  s.buffer.lineCount += n;
  s.blockStart = s.curLine;
  s.blockEnd = s.curLine + n - 1;
  s.doc.modified = true;
}

void moveBlockToCursor(EditorState& s) {
  const int32_t n = s.blockEnd - s.blockStart + 1;
  if (s.curLine == s.blockEnd + 1) {
    // Directly below the block: it goes behind that line.
    ++s.curLine;
    ++s.curRow;
  }
  LineList lines = blockLines(s, blockChars(s));
  // lineCount stays: the removed lines leave empty ones at the end, which
  // the insertion pushes out again.
  s.buffer.deleteLines(s.blockStart, n);
  if (s.blockStart < s.curLine) {
    s.curLine -= n;
    if (s.topLine - n >= 1)
      s.topLine -= n;
    else
      s.curRow -= n;
  }
  s.buffer.insertLines(s.curLine, std::move(lines));
  s.blockStart = s.curLine;
  s.blockEnd = s.curLine + n - 1;
  // The shifts above can leave the cursor row on the ruler or a key line.
  keepCursorInWindow(s);
  s.doc.modified = true;
}

void moveBlock(EditorState& s) {
  if (s.blockStart <= s.curLine && s.curLine <= s.blockEnd) {
    showError(s, " Block kann nicht in sich selbst verschoben werden  -- Taste dr\x81" "cken  -- ");
    return;
  }
  moveBlockToCursor(s);
}

void deleteBlock(EditorState& s) {
  const int32_t n = s.blockEnd - s.blockStart + 1;
  TextBuffer& b = s.buffer;
  b.deleteLines(s.blockStart, n);
  b.lineCount -= n;
  s.blockStart = 0;
  s.blockEnd = 0;
  s.doc.modified = true;
  if (s.topLine + 19 > b.lineCount) {
    s.topLine = std::max<int32_t>(b.lineCount - 19, 1);
    // The cursor keeps its screen row.
    s.curLine = s.curRow + s.topLine - s.rows.firstText;
  }
  if (s.curLine > b.lineCount) {
    s.curLine -= n;
    s.curRow -= n;
  }
  b.lineCount = std::max<int32_t>(b.lineCount, 1);
  s.curRow = std::max(s.curRow, s.rows.firstText);
  s.curLine = std::max<int32_t>(s.curLine, 1);
  // Deleting the end of a short text can still leave the cursor behind the
  // last line; it goes onto the last one.
  if (s.curLine > b.lineCount) {
    s.curLine = b.lineCount;
    s.curRow = s.rows.firstText + s.curLine - s.topLine;
  }
  keepCursorInWindow(s);
}

}  // namespace orv

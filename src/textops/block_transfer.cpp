#include "textops/block_transfer.h"

#include <algorithm>

#include "ui/progress_box.h"
#include "ui/window_services.h"

namespace orv {

namespace {

// The block copied into one piece of memory, which goes back into the
// buffer as one insertion (one undo record however long the block).
LineList blockLines(const EditorState& s, int64_t chars, ProgressBox& progress) {
  LineList out;
  const int32_t first = s.text.blockStart(), last = s.text.blockEnd();
  out.chars.reserve(static_cast<size_t>(chars));
  out.lengths.reserve(static_cast<size_t>(last - first + 1));
  for (int32_t n = first; n <= last; ++n) {
    out.add(s.text.line(n));
    progress.step(n - first, last - first + 1);
  }
  return out;
}

// Lines are counted in the box a thousand at a time.
constexpr int kLinesPerLook = 1024;

// The block's lines that end softly, as offsets in it. The last line of a
// copy or a move ends really wherever it goes: the block is not glued to
// the line that happens to follow it there.
std::vector<int32_t> blockSoftEnds(const EditorState& s) {
  const int32_t start = s.text.blockStart();
  std::vector<int32_t> out = s.text.softEndsIn(start, s.text.blockEnd() - 1);
  for (int32_t& n : out) n -= start;
  return out;
}

int64_t blockChars(const EditorState& s) {
  int64_t chars = 0;
  for (int32_t i = s.text.blockStart(); i <= s.text.blockEnd(); ++i) chars += s.text.length(i);
  return chars;
}

}  // namespace

void keepCursorInWindow(EditorState& s) {
  View& v = s.view;
  // The cursor keeps its row as far as the window reaches.
  const int row = std::clamp(v.rowInWindow(), 0, kTextRows - 1);
  v.curLine = std::clamp<int32_t>(v.curLine, 1, std::max<int32_t>(s.text.lineCount(), 1));
  v.topLine = std::max<int32_t>(1, v.curLine - row);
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
  ProgressBox progress(s, "Der Block wird kopiert ...", false, kLinesPerLook);
  s.text.insertLines(s.view.curLine, blockLines(s, chars, progress), false, blockSoftEnds(s));
  s.text.setBlock(s.view.curLine, s.view.curLine + n - 1);
  s.text.setModified();
}

void moveBlockToCursor(EditorState& s) {
  const int32_t n = s.text.blockEnd() - s.text.blockStart() + 1;
  const int32_t start = s.text.blockStart();
  if (s.view.curLine == s.text.blockEnd() + 1) {
    // Directly below the block: it goes behind that line.
    ++s.view.curLine;
  }
  ProgressBox progress(s, "Der Block wird verschoben ...", false, kLinesPerLook);
  LineList lines = blockLines(s, blockChars(s), progress);
  std::vector<int32_t> soft = blockSoftEnds(s);
  // The count shrinks by the block and grows by it again.
  s.text.deleteLines(start, n);
  if (start < s.view.curLine) {
    s.view.curLine -= n;
    // The window goes up with the cursor while it can; at the text's top
    // the cursor goes up in it instead.
    if (s.view.topLine - n >= 1) s.view.topLine -= n;
  }
  s.text.insertLines(s.view.curLine, std::move(lines), false, std::move(soft));
  s.text.setBlock(s.view.curLine, s.view.curLine + n - 1);
  // The shifts above can leave the cursor row on the ruler or a key line.
  keepCursorInWindow(s);
  s.text.setModified();
}

void moveBlock(EditorState& s) {
  if (s.text.inBlock(s.view.curLine)) {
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
  if (s.view.bottomLine() > left) {
    // The cursor keeps its screen row.
    const int row = s.view.rowInWindow();
    s.view.topLine = std::max<int32_t>(left - (kTextRows - 1), 1);
    s.view.curLine = s.view.topLine + row;
  }
  if (s.view.curLine > left) s.view.curLine -= n;
  // Deleting the end of a short text can still leave the cursor behind the
  // last line; it goes onto the last one. Above the window, the window
  // comes up to it.
  s.view.curLine = std::clamp<int32_t>(s.view.curLine, 1, b.lineCount());
  keepCursorInWindow(s);
}

}  // namespace orv

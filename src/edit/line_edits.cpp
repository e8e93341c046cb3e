// Enter, Tab, and inserting and deleting lines and words.
#include <algorithm>

#include "core/display.h"
#include "edit/editing.h"
#include "core/string_helpers.h"
#include "edit/word_wrap.h"

namespace orv {

namespace {
// Splits, pads, inserts and deletes at the cursor line. What can make the text grow asks
// roomForLines first and, when refused, leaves text and cursor as they were behind the
// text-too-long box. Text, line count, block marks and cursor all live in the shared EditorState,
// so an edit that moves lines has to adjust each of them before the next one runs.
constexpr char kTabMark = '\x12';  // tab stops in the ruler
}

void enterKey(EditorState& s) {
  if (s.curLine >= s.buffer.maxLines()) return;
  const bool insert = s.insertMode;
  // Overwrite mode only adds a line when it leaves the last one.
  const int32_t needed = insert || s.curLine >= s.buffer.lineCount ? 1 : 0;
  if (!roomForLines(s, needed)) {
    showTextTooLong(s);
    return;
  }
  if (insert) {
    std::string line = curLineText(s);
    // A cursor beyond the end of the line cuts at its end, so the new line starts empty.
    const size_t cut = std::min(static_cast<size_t>(std::max(textIndex(s), 1) - 1), line.size());
    std::string tail = line.substr(cut);
    line.resize(cut);
    s.buffer.setLine(s.curLine, std::move(line));
    blockLineSplit(s, s.curLine);
    if (s.curLine < s.buffer.lineCount)
      s.buffer.insertLine(s.curLine + 1, std::move(tail));
    else
      s.buffer.setLine(s.curLine + 1, std::move(tail));
    ++s.buffer.lineCount;
    redrawWindow(s);
  }
  // A split just behind a blank would leave that blank at the end of the upper line.
  s.buffer.setLine(s.curLine, trimRight(curLineText(s)));
  s.curCol = s.layout.leftMargin + 2;
  ++s.curRow;
  ++s.curLine;
  if (s.curRow == s.rows.lastText + 1) {
    ++s.topLine;
    redrawWindow(s);
    --s.curRow;
  }
  if (s.curLine > s.buffer.lineCount) s.buffer.lineCount = s.curLine;
  drawPageLine(s);
  if (insert) s.doc.modified = true;
}

void tabKey(EditorState& s) {
  const int lm = s.layout.leftMargin;
  // Columns count from 1 and the string from 0, so the search begins one column right of the
  // cursor: from column 10, a mark at index 15 gives p = 16.
  const size_t mark = s.layout.rulerLine.find(kTabMark, static_cast<size_t>(std::max(s.curCol, 0)));
  if (mark == std::string::npos) return;
  const int p = static_cast<int>(mark) + 1;
  if (p > s.layout.rightMargin + 1) return;
  const int o = s.curCol;
  const std::string old = curLineText(s);
  // Blanks, inserted or filled up to the stop, are text too.
  if (!roomForLines(s, 0, std::max(p - o, 0) + (old.empty() ? TextBuffer::kLineOverhead : 0))) {
    showTextTooLong(s);
    return;
  }
  s.curCol = p;
  if (!s.insertMode) {
    // With lm = 5, p = 16 and 3 characters, the text ends before column 10; filled to 9 characters
    // it ends right before the stop.
    if (lm + static_cast<int>(old.size()) + 2 < p) {
      std::string line = old;
      line.resize(static_cast<size_t>(p - lm - 2), ' ');
      s.buffer.setLine(s.curLine, std::move(line));
    }
    return;
  }
  std::string line = old;
  const size_t at = std::min(static_cast<size_t>(std::max(o - 2 - lm, 0)), line.size());
  line.insert(at, static_cast<size_t>(p - o), ' ');
  const bool tooLong = static_cast<int>(line.size()) > lineWidth(s);
  s.buffer.setLine(s.curLine, std::move(line));
  if (tooLong) {
    // The wrap places the cursor on the last character typed, here the last
    // blank, as typing does before it moves on by one.
    s.curCol = p - 1;
    // A refused wrap has changed nothing, so putting back the old line and column undoes the whole
    // key.
    if (!wrapTypedLine(s)) {
      s.buffer.setLine(s.curLine, old);
      s.curCol = o;
      showTextTooLong(s);
      return;
    }
    s.curCol += 1;
  } else {
    drawCursorLine(s, false);
  }
  s.doc.modified = true;
}

void insertEmptyLine(EditorState& s) {
  if (!roomForLines(s, 1)) {
    showTextTooLong(s);
    return;
  }
  s.curCol = s.layout.leftMargin + 2;
  if (s.buffer.lineCount < s.buffer.maxLines()) ++s.buffer.lineCount;
  s.buffer.insertLine(s.curLine, "");
  blockLineInserted(s, s.curLine);
  redrawWindow(s);
  s.doc.modified = true;
}

void deleteLine(EditorState& s) {
  s.buffer.deleteLines(s.curLine, 1);
  blockLineRemoved(s, s.curLine);
  // On the last line the count stays, so the cursor still stands on a line of the text.
  if (s.curLine < s.buffer.lineCount) --s.buffer.lineCount;
  keepBlockInText(s);
  redrawWindow(s);
  s.doc.modified = true;
}

void deleteWord(EditorState& s) {
  const int t = textIndex(s);
  std::string line = curLineText(s);
  if (t >= 1 && static_cast<size_t>(t) <= line.size()) {
    // The search starts behind the cursor's character, and the blank found stays. In "one two
    // three", t = 5 removes "two" and keeps both blanks; t = 4, on the blank, removes " two".
    // Without a further blank the rest of the line goes.
    const size_t blank = line.find(' ', static_cast<size_t>(t));
    const size_t q = blank == std::string::npos ? line.size() + 1 : blank + 1;
    line.erase(static_cast<size_t>(t - 1), q - static_cast<size_t>(t));
    s.buffer.setLine(s.curLine, std::move(line));
  }
  s.screen().showCursor(false);
  drawTextRow(s, s.curRow, s.curLine);
  s.doc.modified = true;
}

}  // namespace orv

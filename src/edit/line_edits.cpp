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
  if (s.view.curLine >= s.text.maxLines()) return;
  splitCompletedWord(s);
  const bool insert = s.insertMode;
  // Overwrite mode only adds a line when it leaves the last one.
  const int32_t needed = insert || s.view.curLine >= s.text.lineCount() ? 1 : 0;
  if (!s.text.roomFor(needed)) {
    showTextTooLong(s);
    return;
  }
  if (insert) {
    s.text.splitLine(s.view.curLine, static_cast<size_t>(std::max(textIndex(s), 1) - 1));
  }
  s.text.setLine(s.view.curLine, trimRight(curLineText(s)));
  s.view.curCol = s.layout.leftMargin + 2;
  ++s.view.curLine;
  if (s.view.curLine > s.view.bottomLine()) ++s.view.topLine;
  s.text.extendTo(s.view.curLine);
  if (insert) s.text.setModified();
}

void tabKey(EditorState& s) {
  const int lm = s.layout.leftMargin;
  const size_t mark = s.layout.rulerLine.find(kTabMark, static_cast<size_t>(std::max(s.view.curCol, 0)));
  if (mark == std::string::npos) return;
  const int p = static_cast<int>(mark) + 1;
  if (p > s.layout.rightMargin + 1) return;
  const int o = s.view.curCol;
  const std::string old = curLineText(s);
  // Blanks, inserted or filled up to the stop, are text too.
  if (!s.text.roomFor(0, std::max(p - o, 0) + (old.empty() ? TextBuffer::kLineOverhead : 0))) {
    showTextTooLong(s);
    return;
  }
  s.view.curCol = p;
  if (!s.insertMode) {
    if (lm + static_cast<int>(old.size()) + 2 < p) {
      std::string line = old;
      line.resize(static_cast<size_t>(p - lm - 2), ' ');
      s.text.setLine(s.view.curLine, std::move(line));
    }
    return;
  }
  std::string line = old;
  const size_t at = std::min(static_cast<size_t>(std::max(o - 2 - lm, 0)), line.size());
  line.insert(at, static_cast<size_t>(p - o), ' ');
  const bool tooLong = static_cast<int>(line.size()) > lineWidth(s);
  s.text.setLine(s.view.curLine, std::move(line));
  if (tooLong) {
    // The wrap places the cursor on the last character typed, here the last
    // blank, as typing does before it moves on by one.
    s.view.curCol = p - 1;
    if (!wrapTypedLine(s)) {
      s.text.setLine(s.view.curLine, old);
      s.view.curCol = o;
      showTextTooLong(s);
      return;
    }
    s.view.curCol += 1;
  }
  s.text.setModified();
}

void insertEmptyLine(EditorState& s) {
  if (!s.text.roomFor(1)) {
    showTextTooLong(s);
    return;
  }
  s.view.curCol = s.layout.leftMargin + 2;
  // An empty line put in at the block's first line belongs to the block.
  s.text.insertLine(s.view.curLine, "", true);
  s.text.setModified();
}

void deleteLine(EditorState& s) {
  s.text.deleteLines(s.view.curLine, 1);
  // The last line is emptied rather than removed: the cursor stays on it.
  s.text.extendTo(s.view.curLine);
  s.text.setModified();
}

void deleteWord(EditorState& s) {
  const int t = textIndex(s);
  std::string line = curLineText(s);
  if (t >= 1 && static_cast<size_t>(t) <= line.size()) {
    const size_t blank = line.find(' ', static_cast<size_t>(t));
    const size_t q = blank == std::string::npos ? line.size() + 1 : blank + 1;
    line.erase(static_cast<size_t>(t - 1), q - static_cast<size_t>(t));
    s.text.setLine(s.view.curLine, std::move(line));
  }
  s.text.setModified();
}

}  // namespace orv

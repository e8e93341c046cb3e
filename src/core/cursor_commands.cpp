#include "core/cursor_commands.h"

#include "core/display.h"
#include "core/string_helpers.h"

namespace orv {

namespace {

// The vertical commands never leave the cursor left of the first column.
void keepColumnInText(EditorState& s) {
  if (s.curCol < s.layout.leftMargin + 2) s.curCol = s.layout.leftMargin + 2;
}

// Character at screen column c of the cursor line (blank past its end).
char charAtColumn(const EditorState& s, int c) {
  const std::string& line = curLineText(s);
  int i = c - 1 - s.layout.leftMargin;
  return (i >= 1 && i <= static_cast<int>(line.size())) ? line[static_cast<size_t>(i - 1)] : ' ';
}

}  // namespace

void cursorUp(EditorState& s) {
  if (s.curLine > 1) {
    s.curLine -= 1;
    s.curRow -= 1;
    if (s.curRow == s.rows.firstText - 1) {
      s.topLine = s.curLine;
      redrawWindow(s);
      s.curRow += 1;
    } else {
      drawPageLine(s);
    }
  }
  keepColumnInText(s);
}

void cursorDown(EditorState& s) {
  if (s.curLine < s.text.lineCount()) {
    s.curLine += 1;
    s.curRow += 1;
    if (s.curRow == s.rows.lastText + 1) {
      s.topLine += 1;
      redrawWindow(s);
      s.curRow -= 1;
    } else {
      drawPageLine(s);
    }
  }
  keepColumnInText(s);
}

void cursorLeft(EditorState& s) {
  if (s.curCol > s.layout.leftMargin + 2) s.curCol -= 1;
}

void cursorRight(EditorState& s) {
  if (s.curCol < s.layout.leftMargin + s.text.length(s.curLine) + 2 && s.curCol < s.layout.rightMargin + 2)
    s.curCol += 1;
}

void lineStart(EditorState& s) { s.curCol = s.layout.leftMargin + 2; }

void lineEnd(EditorState& s) {
  s.curCol = s.layout.leftMargin + s.text.length(s.curLine) + 2;
  if (s.curCol == s.layout.rightMargin + 2) s.curCol = s.layout.rightMargin + 1;
}

void pageUp(EditorState& s) {
  s.curLine -= 19;
  s.topLine -= 19;
  if (s.topLine < 1) {
    s.topLine = 1;
    s.curLine = s.curRow - s.rows.firstText + 1;
  }
  // A short document: the row kept may lie below its last line.
  if (s.curLine > s.text.lineCount()) {
    s.curLine = s.text.lineCount();
    s.curRow = s.rows.firstText + s.curLine - s.topLine;
  }
  redrawWindow(s);
  keepColumnInText(s);
}

void pageDown(EditorState& s) {
  s.curLine += 19;
  s.topLine += 19;
  if (s.curLine > s.text.lineCount()) {
    s.curLine = s.text.lineCount();
    s.topLine = s.curLine - s.curRow + s.rows.firstText;
    // Keeping the row would put the window above line 1.
    if (s.topLine < 1) {
      s.topLine = 1;
      s.curRow = s.rows.firstText + s.curLine - 1;
    }
  }
  redrawWindow(s);
  keepColumnInText(s);
}

void windowTop(EditorState& s) {
  s.curLine = s.topLine;
  s.curRow = s.rows.firstText;
  drawPageLine(s);
  keepColumnInText(s);
}

void windowBottom(EditorState& s) {
  s.curLine = s.topLine + 19;
  s.curRow = s.rows.lastText;
  if (s.curLine > s.text.lineCount()) {
    s.curRow = s.rows.lastText - static_cast<int>(s.curLine - s.text.lineCount());
    s.curLine = s.text.lineCount();
  }
  drawPageLine(s);
  keepColumnInText(s);
}

void docStart(EditorState& s) {
  s.curCol = s.layout.leftMargin + 2;
  s.curRow = s.rows.firstText;
  s.curLine = 1;
  s.topLine = 1;
  redrawWindow(s);
}

void docEnd(EditorState& s) {
  const int32_t n = s.text.lineCount();
  s.curRow = s.rows.lastText;
  s.curLine = n;
  s.topLine = n - 19;
  s.curCol = s.layout.leftMargin + s.text.length(n) + 2;
  if (s.topLine < 1) {
    s.topLine = 1;
    s.curRow = s.rows.firstText + static_cast<int>(n) - 1;
  }
  redrawWindow(s);
}

void wordLeft(EditorState& s) {
  const int first = s.layout.leftMargin + 2;
  if (s.curCol <= first) return;
  s.curCol -= 1;
  while (s.curCol > first && charAtColumn(s, s.curCol) == ' ') s.curCol -= 1;
  do {
    s.curCol -= 1;
  } while (!(s.curCol < first || charAtColumn(s, s.curCol) == ' '));
  s.curCol += 1;
}

void wordRight(EditorState& s) {
  const std::string& line = curLineText(s);
  const int L = s.layout.leftMargin;
  int from = s.curCol - L - 1;  // 1-based index of the character under the cursor
  size_t found = from >= 1 ? line.find(' ', static_cast<size_t>(from - 1)) : line.find(' ');
  if (found == std::string::npos) {
    s.curCol = L + static_cast<int>(line.size()) + 2;
    return;
  }
  int p = static_cast<int>(found) + 1;
  s.curCol = L + p;
  auto at = [&](int i) {
    return i >= 1 && i <= static_cast<int>(line.size()) ? line[static_cast<size_t>(i - 1)] : '\0';
  };
  while (at(s.curCol - L) == ' ') s.curCol += 1;
  s.curCol += 1;
}

void keepCursorOnScreen(EditorState& s) {
  // Only a line longer than the width reaches past it: one left so after a
  // load or a margin change that ran short of memory. The cursor stays
  // where it can be seen, at the last column of the width.
  if (s.curCol > s.layout.rightMargin + 2) s.curCol = s.layout.rightMargin + 1;
}

void backTab(EditorState& s) {
  int p = s.curCol - 1;
  int found = lastIndexBefore(p, s.layout.rulerLine, '\x12');
  // A stop left of the text (the ruler moved with the margin) is no place
  // for the cursor.
  if (found >= s.layout.leftMargin + 2 && found <= s.layout.rightMargin + 1) s.curCol = found;
}

}  // namespace orv

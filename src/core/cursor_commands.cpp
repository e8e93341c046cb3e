#include "core/cursor_commands.h"

#include <algorithm>

#include "core/string_helpers.h"

namespace orv {

namespace {

// The vertical commands never leave the cursor left of the first column.
void keepColumnInText(EditorState& s) {
  if (s.view.curCol < s.layout.leftMargin + 2) s.view.curCol = s.layout.leftMargin + 2;
}

// Character at screen column c of the cursor line (blank past its end).
char charAtColumn(const EditorState& s, int c) {
  const std::string& line = curLineText(s);
  int i = c - 1 - s.layout.leftMargin;
  return (i >= 1 && i <= static_cast<int>(line.size())) ? line[static_cast<size_t>(i - 1)] : ' ';
}

}  // namespace

void cursorUp(EditorState& s) {
  View& v = s.view;
  if (v.curLine > 1) {
    v.curLine -= 1;
    if (v.curLine < v.topLine) v.topLine = v.curLine;
  }
  keepColumnInText(s);
}

void cursorDown(EditorState& s) {
  View& v = s.view;
  if (v.curLine < s.text.lineCount()) {
    v.curLine += 1;
    if (v.curLine > v.bottomLine()) v.topLine += 1;
  }
  keepColumnInText(s);
}

void cursorLeft(EditorState& s) {
  if (s.view.curCol > s.layout.leftMargin + 2) s.view.curCol -= 1;
}

void cursorRight(EditorState& s) {
  if (s.view.curCol < s.layout.leftMargin + s.text.length(s.view.curLine) + 2 && s.view.curCol < s.layout.rightMargin + 2)
    s.view.curCol += 1;
}

void lineStart(EditorState& s) { s.view.curCol = s.layout.leftMargin + 2; }

void lineEnd(EditorState& s) {
  s.view.curCol = s.layout.leftMargin + s.text.length(s.view.curLine) + 2;
  if (s.view.curCol == s.layout.rightMargin + 2) s.view.curCol = s.layout.rightMargin + 1;
}

// The page commands move window and cursor by a window less one line, so
// that one line of the old window stays in sight; the cursor keeps its row
// where the text allows.
constexpr int32_t kPageStep = kTextRows - 1;

void pageUp(EditorState& s) {
  View& v = s.view;
  const int row = v.rowInWindow();
  v.curLine -= kPageStep;
  v.topLine -= kPageStep;
  if (v.topLine < 1) {
    v.topLine = 1;
    v.curLine = row + 1;
  }
  // A short document: the row kept may lie below its last line.
  if (v.curLine > s.text.lineCount()) v.curLine = s.text.lineCount();
  keepColumnInText(s);
}

void pageDown(EditorState& s) {
  View& v = s.view;
  const int row = v.rowInWindow();
  v.curLine += kPageStep;
  v.topLine += kPageStep;
  if (v.curLine > s.text.lineCount()) {
    v.curLine = s.text.lineCount();
    // Keeping the row would put the window above line 1.
    v.topLine = std::max<int32_t>(1, v.curLine - row);
  }
  keepColumnInText(s);
}

void windowTop(EditorState& s) {
  s.view.curLine = s.view.topLine;
  keepColumnInText(s);
}

void windowBottom(EditorState& s) {
  s.view.curLine = std::min(s.view.bottomLine(), s.text.lineCount());
  keepColumnInText(s);
}

void docStart(EditorState& s) {
  s.view = View{1, 1, s.layout.leftMargin + 2};
}

void docEnd(EditorState& s) {
  const int32_t n = s.text.lineCount();
  s.view.curLine = n;
  s.view.topLine = std::max<int32_t>(1, n - kPageStep);
  s.view.curCol = s.layout.leftMargin + s.text.length(n) + 2;
}

void wordLeft(EditorState& s) {
  const int first = s.layout.leftMargin + 2;
  if (s.view.curCol <= first) return;
  s.view.curCol -= 1;
  while (s.view.curCol > first && charAtColumn(s, s.view.curCol) == ' ') s.view.curCol -= 1;
  do {
    s.view.curCol -= 1;
  } while (!(s.view.curCol < first || charAtColumn(s, s.view.curCol) == ' '));
  s.view.curCol += 1;
}

void wordRight(EditorState& s) {
  const std::string& line = curLineText(s);
  const int L = s.layout.leftMargin;
  int from = s.view.curCol - L - 1;  // 1-based index of the character under the cursor
  size_t found = from >= 1 ? line.find(' ', static_cast<size_t>(from - 1)) : line.find(' ');
  if (found == std::string::npos) {
    s.view.curCol = L + static_cast<int>(line.size()) + 2;
    return;
  }
  int p = static_cast<int>(found) + 1;
  s.view.curCol = L + p;
  auto at = [&](int i) {
    return i >= 1 && i <= static_cast<int>(line.size()) ? line[static_cast<size_t>(i - 1)] : '\0';
  };
  while (at(s.view.curCol - L) == ' ') s.view.curCol += 1;
  s.view.curCol += 1;
}

void keepCursorOnScreen(EditorState& s) {
  // Only a line longer than the width reaches past it: one left so after a
  // load or a margin change that ran short of memory. The cursor stays
  // where it can be seen, at the last column of the width.
  if (s.view.curCol > s.layout.rightMargin + 2) s.view.curCol = s.layout.rightMargin + 1;
}

void backTab(EditorState& s) {
  int p = s.view.curCol - 1;
  int found = lastIndexBefore(p, s.layout.rulerLine, '\x12');
  // A stop left of the text (the ruler moved with the margin) is no place
  // for the cursor.
  if (found >= s.layout.leftMargin + 2 && found <= s.layout.rightMargin + 1) s.view.curCol = found;
}

}  // namespace orv

#include "edit/paste.h"

#include <algorithm>
#include <string>

#include "core/display.h"
#include "edit/editing.h"
#include "ui/key_wait.h"
#include "ui/window_services.h"

namespace orv {

namespace {

bool isBlank(char c) { return c == ' '; }

struct Place {
  int32_t line;  // 1-based in the broken lines
  size_t index;  // 0-based
};

// Where the cursor goes in the broken lines: in front of what followed it
// before the paste. Breaking moves words and drops or adds blanks at the
// breaks only, so that is in front of the same number of other characters
// counted from the end; the blanks the rest began with come back to it.
Place cursorBeforeRest(const Document& lines, int32_t count, int64_t restNonBlanks, size_t restLeadingBlanks) {
  if (restNonBlanks == 0) return {count, lines.line(count).size()};
  int64_t seen = 0;
  for (int32_t n = count; n >= 1; --n) {
    const std::string_view text = lines.line(n);
    for (size_t k = text.size(); k-- > 0;) {
      if (isBlank(text[k]) || ++seen < restNonBlanks) continue;
      size_t at = k;
      for (size_t b = 0; b < restLeadingBlanks && at > 0 && isBlank(text[at - 1]); ++b) --at;
      return {n, at};
    }
  }
  return {1, 0};
}

// noRoom of them had a character that the text's code page has no free
// code left for: that is said, since these have a form the text could hold.
void tellUnmapped(EditorState& s, int count, int noRoom) {
  // The box goes over the window as the paste left it.
  paintChanges(s);
  const std::string done = " " + std::to_string(count) + " Zeichen ";
  const std::string key = "  -- Taste dr\x81" "cken -- ";
  if (noRoom == 0) {
    showMessage(s, done + "ohne CP437-Form als \"?\" eingef\x81gt" + key, " Hinweis ", s.colours.colorDialogFg,
                s.colours.colorDialogBg, 17);
  } else {
    const std::string why = " Der Text hat keinen Platz f\x81r weitere verschiedene Zeichen:";
    const std::string what = done + "als \"?\" eingef\x81gt" + key;
    Screen& sc = s.screen();
    sc.color(s.colours.colorDialogFg, s.colours.colorDialogBg);
    const Box box = messageBox(17, static_cast<int>(std::max(why.size(), what.size())), 4);
    drawBoxFrame(s, box);
    sc.showCursor(false);
    sc.printAt(box.top, box.left + 2, " Hinweis ");
    sc.printAt(box.top + 1, box.left + 2, why);
    sc.printAt(box.top + 2, box.left + 2, what);
  }
  waitForKeyboard(s);
  redrawWindow(s);
  drawFrame(s);
}

}  // namespace

void insertPastedText(EditorState& s, const PastedText& text) {
  if (text.lines.empty() || (text.lines.size() == 1 && text.lines[0].empty())) return;
  Document& b = s.text;
  // In the text's codes; what has none stands as "?" and is counted.
  int unmapped = text.unmapped;
  std::vector<std::string> pieces;
  pieces.reserve(text.lines.size());
  for (const std::string& l : text.lines) pieces.push_back(b.charset().fromUtf8(l, &unmapped));
  // In a UTF-8 text a character is left out when its code page is full, or
  // when it is the replacement character, which the text keeps for bytes.
  int noRoom = 0;
  if (b.charset().isUnicode()) {
    noRoom = unmapped - text.unmapped;
    for (const std::string& l : text.lines)
      for (size_t at = l.find("\xEF\xBF\xBD"); at != std::string::npos; at = l.find("\xEF\xBF\xBD", at + 3)) --noRoom;
  }
  const int32_t first = s.view.curLine;
  const std::string line = b.lineCopy(first);
  const size_t at = static_cast<size_t>(std::max(textIndex(s) - 1, 0));
  std::string head = line.substr(0, std::min(at, line.size()));
  head.append(at > line.size() ? at - line.size() : 0, ' ');
  const std::string tail = at < line.size() ? line.substr(at) : std::string();

  int64_t chars = static_cast<int64_t>(head.size() + tail.size());
  for (const std::string& p : pieces) chars += static_cast<int64_t>(p.size());
  const int64_t restNonBlanks = std::count_if(tail.begin(), tail.end(), [](char c) { return !isBlank(c); });
  const size_t restStart = tail.find_first_not_of(' ');
  const size_t restLeadingBlanks = restStart == std::string::npos ? tail.size() : restStart;

  // The pasted lines are broken on their own, so that the text below the
  // cursor is left as it is; then they replace the cursor line.
  const int32_t given = static_cast<int32_t>(pieces.size());
  if (!b.roomFor(given - 1, chars - static_cast<int64_t>(line.size()), Document::Keep::reserve)) {
    showTextTooLong(s);
    return;
  }
  Document broken(s.machine.textBudget);
  broken.reset(b.maxLines());
  broken.reserve(given);
  LineList joined;
  for (int32_t k = 0; k < given; ++k) {
    std::string piece = pieces[static_cast<size_t>(k)];
    if (k == 0) piece.insert(0, head);
    if (k == given - 1) piece += tail;
    joined.add(piece);
  }
  broken.replaceLines(1, 1, joined);
  int32_t from = 1;
  reflowLines(s, broken, s.layout.leftMargin, s.layout.rightMargin, from);
  const int32_t count = broken.lineCount();
  if (!b.roomFor(count - 1)) {
    showTextTooLong(s);
    return;
  }

  // The cursor line becomes the broken lines; they belong to a block the
  // cursor line is in.
  LineList brokenLines;
  for (int32_t k = 1; k <= count; ++k) brokenLines.add(broken.line(k));
  b.replaceLines(first, 1, brokenLines, true);
  b.setModified();

  const Place p = cursorBeforeRest(broken, count, restNonBlanks, restLeadingBlanks);
  s.view.curLine = first + p.line - 1;
  s.view.curCol = std::min(s.layout.leftMargin + 2 + static_cast<int>(p.index), s.layout.rightMargin + 1);
  s.view.scrollDownToCursor();
  if (unmapped > 0) tellUnmapped(s, unmapped, noRoom);
}

}  // namespace orv

// Typing at the cursor, the margin bell and the word wrap that follows.
#include <algorithm>
#include <optional>

#include "core/display.h"
#include "edit/editing.h"
#include "core/string_helpers.h"
#include "edit/word_wrap.h"
#include "platform/machine/cp437.h"
#include "platform/machine/keys.h"

namespace orv {

namespace {

constexpr int kBellMs = 27;  // half a clock tick

void marginBell(EditorState& s, int length) {
  if (s.config.bellDistance == -1) return;
  if (s.layout.leftMargin + length == s.layout.rightMargin - s.config.bellDistance)
    s.machine.backend.tone(s.config.bellFrequency, kBellMs);
}

struct CursorAfterWrap {
  int32_t curLine, topLine;
  int curCol;
  int32_t lineCount;
  int32_t linesNeeded = 0;
};

LineView plannedLine(const EditorState& s, const WrapPlan& plan, int32_t n) {
  const size_t k = static_cast<size_t>(n - plan.first);
  return k < plan.lines() ? LineView(plan.line(k)) : s.text.line(n);
}

// Where the cursor goes once the plan is applied: after the typed character,
// which may have moved to the next line with its word. d is the typed
// character's place in its word.
CursorAfterWrap cursorAfterWrap(const EditorState& s, const WrapPlan& plan, int d) {
  CursorAfterWrap c{s.view.curLine, s.view.topLine, s.view.curCol, plan.lineCount};
  const int lm = s.layout.leftMargin;
  if (!plan.breaks.empty() && plan.breaks[0].hyphen) {
    // A split word: the typed character goes where the plan puts it.
    const int t = textIndex(s);
    const WrapPlan::Place p = plan.follow(static_cast<size_t>(std::max(t, 1) - 1));
    c.curLine += static_cast<int32_t>(p.line);
    c.curCol = lm + 2 + static_cast<int>(p.index);
    if (c.curLine > c.lineCount) {
      c.linesNeeded = c.curLine - c.lineCount;
      c.lineCount = c.curLine;
    }
    while (c.curLine > c.topLine + kTextRows - 1) ++c.topLine;
    return c;
  }
  const int newLength = static_cast<int>(plan.line(0).size());
  bool movedDown = false;
  if (lm + newLength < c.curCol) {
    ++c.curLine;
    c.curCol = d + lm;
    if (d == 0) ++c.curCol;
    movedDown = true;
  }
  if (c.curCol > s.layout.rightMargin) {
    if (!movedDown) {
      ++c.curLine;
    }
    const std::string& text = plannedLine(s, plan, c.curLine);
    const size_t blank = text.find(' ');
    c.curCol = lm + static_cast<int>(blank == std::string::npos ? text.size() + 1 : blank + 1);
  }
  // The cursor may land on the line after the last one (a dropped blank on
  // the last line); that line then joins the text.
  if (c.curLine > c.lineCount) {
    c.linesNeeded = c.curLine - c.lineCount;
    c.lineCount = c.curLine;
  }
  if (c.curLine > c.topLine + kTextRows - 1) ++c.topLine;
  return c;
}

// The typed character at the cursor is removed again; the caller's advance
// of the cursor then leaves it where it was.
void takeBackTyped(EditorState& s) {
  std::string line = curLineText(s);
  const int t = textIndex(s);
  const int length = static_cast<int>(line.size());
  // Overwriting inside a line replaced a character that cannot be restored;
  // that character stays.
  if (t < 1 || t > length || (!s.insertMode && t != length)) return;
  line.erase(static_cast<size_t>(t - 1), 1);
  s.text.setLine(s.view.curLine, std::move(line));
  s.view.curCol -= 1;
}

// What a typed key puts into the text. In a UTF-8 document a CP437 key
// (ü, a line graphic from the ASCII table) and a character beyond CP437
// take the text's code for their character; none is left when the code
// page is full, and a DOS document has none for a character beyond CP437.
std::optional<std::string> typedCode(CharSet& cs, const KeyCode& key) {
  if (const char32_t ch = unicodeOfKey(key)) {
    // U+FFFD is what bytes kept as they are show as; typed, it would stand
    // for none of them.
    if (ch == CharSet::kPlaceholder) return std::nullopt;
    const std::optional<uint8_t> c = cs.codeFor(ch);
    if (!c) return std::nullopt;
    return std::string(1, static_cast<char>(*c));
  }
  if (!cs.isUnicode() || key.size() != 1) return key;
  const auto c = static_cast<uint8_t>(key[0]);
  if (c >= 0x20 && c < 0x7F) return key;
  const std::optional<uint8_t> code = cs.codeFor(cp437ToUnicode(c));
  if (!code) return std::nullopt;
  return std::string(1, static_cast<char>(*code));
}

}  // namespace

bool insertTyped(EditorState& s, const std::string& text) {
  const int lm = s.layout.leftMargin;
  std::string line = curLineText(s);
  const size_t before = line.size();
  if (s.view.curCol > lm + 2 + static_cast<int>(line.size()))
    line.resize(static_cast<size_t>(s.view.curCol - 2 - lm), ' ');
  const size_t at = static_cast<size_t>(std::max(textIndex(s), 1) - 1);
  if (s.insertMode) {
    line.insert(std::min(at, line.size()), text);
  } else if (line.size() <= at) {
    line += text;
  } else {
    const size_t n = std::min(text.size(), line.size() - at);
    line.replace(at, n, text, 0, n);
  }
  // A line typed into beyond the stored text may be stored anew as well.
  if (!s.text.roomFor(0, static_cast<int64_t>(line.size()) - static_cast<int64_t>(before) +
                            (before == 0 ? TextBuffer::kLineOverhead : 0))) {
    showTextTooLong(s);
    return false;
  }
  const int length = static_cast<int>(line.size());
  s.text.setLine(s.view.curLine, std::move(line));
  s.text.setModified();
  if (lm + length > s.layout.rightMargin) return true;  // the caller wraps it
  marginBell(s, length);
  return true;
}

bool wrapTypedLine(EditorState& s) {
  const int width = lineWidth(s);
  if (width < 1) return true;
  const std::string& line = curLineText(s);
  const int t = textIndex(s);
  int p = t + 1;
  const int blank = lastIndexBefore(p, line, ' ');
  const int d = t + 1 - blank;
  const WrapPlan plan =
      planWrap(s.text, s.view.curLine, line, 0, s.text.lineCount(), width, wordSplitOf(s, s.text));
  const CursorAfterWrap c = cursorAfterWrap(s, plan, d);
  // A break where no blank is dropped leaves one character more.
  if (!s.text.roomFor(plan.linesNeeded + c.linesNeeded, static_cast<int64_t>(plan.lines()))) return false;
  applyWrap(s, plan);
  s.text.extendTo(c.lineCount);
  // The word being typed went on to the next line, whole or split.
  const bool carried = c.curLine == s.view.curLine + 1;
  s.hyphenation.wrappedWordLine = carried && wordSplitOf(s, s.text) ? c.curLine : 0;
  s.view = View{c.curLine, c.topLine, c.curCol};
  return true;
}

void wrapAfterTyping(EditorState& s) {
  const int length = static_cast<int>(curLineText(s).size());
  if (s.layout.leftMargin + length <= s.layout.rightMargin && s.view.curCol <= s.layout.rightMargin + 1) return;
  if (wrapTypedLine(s)) return;
  takeBackTyped(s);
  showTextTooLong(s);
}

bool wrapLines(EditorState& s) {
  const int width = lineWidth(s);
  if (width < 1) return true;
  const WrapPlan plan =
      planWrap(s.text, s.view.curLine, curLineText(s), 0, s.text.lineCount(), width, wordSplitOf(s, s.text));
  if (!s.text.roomFor(plan.linesNeeded, static_cast<int64_t>(plan.lines()))) {
    showTextTooLong(s);
    return false;
  }
  applyWrap(s, plan);
  return true;
}

bool typeCharacter(EditorState& s, const KeyCode& key) {
  const std::optional<std::string> code = typedCode(s.text.charset(), key);
  if (!code) {
    s.machine.backend.beep();
    return false;
  }
  if (*code == " ") splitCompletedWord(s);
  if (!insertTyped(s, *code)) return false;
  wrapAfterTyping(s);
  s.view.curCol += 1;
  return true;
}

}  // namespace orv

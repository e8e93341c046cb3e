// Del, Backspace and the joining of a line to the one above it.
#include <algorithm>

#include "core/display.h"
#include "edit/editing.h"
#include "edit/word_wrap.h"

namespace orv {

namespace {

enum class Join { joined, nothing, refused };

Join joinLines(EditorState& s) {
  // A line shown in the first text row is not joined.
  if (s.view.curLine == s.view.topLine) return Join::nothing;
  const int lm = s.layout.leftMargin;
  const int width = lineWidth(s);
  const int32_t upper = s.view.curLine - 1;
  const std::string above = s.text.line(upper);
  const std::string& below = s.text.line(s.view.curLine);
  // A line that ends softly goes on in the next one: joined as it is,
  // without a blank between and without a wrap, so that the file's line
  // keeps its bytes (no character went; the line is just shown longer).
  const bool soft = s.text.softEnd(upper);
  // A word the wrap split is whole again, without its hyphen.
  const bool hyphenated = joinsHyphenated(s.text, upper, above, below);
  const std::string front = hyphenated ? above.substr(0, above.size() - 1) : above;
  std::string joined = front.empty() || soft || hyphenated ? front + below : front + " " + below;
  const bool wraps = static_cast<int>(joined.size()) > width && width >= 1 && !soft;
  if (wraps) {
    // The join frees a line and the wrap raises the count back, so the
    // count stays; only what the wrap needs beyond that must fit.
    const WrapPlan plan = planWrap(s.text, upper, joined, 1, s.text.lineCount(), width, wordSplitOf(s, s.text));
    // The caller shows the box once the cursor is back where it was: the
    // box repaints the status line from it.
    if (!s.text.roomFor(plan.linesNeeded, static_cast<int64_t>(plan.lines()) + 1)) return Join::refused;
  }

  s.view.curLine = upper;
  s.view.curCol = lm + static_cast<int>(front.size()) + 2;
  // The lower line is the one that goes; its text lives on in the upper.
  const int32_t count = s.text.lineCount();
  const int32_t blockStart = s.text.blockStart(), blockEnd = s.text.blockEnd();
  s.text.joinLines(upper, joined);

  if (wraps) {
    // The wrap starts from the count before the join, the freed line empty
    // at the end, and gives that line back when it is left unused. A join
    // that wraps gives the line back at once, so the block keeps its lines.
    s.text.extendTo(count);
    s.text.setBlock(blockStart, blockEnd);
    wrapLines(s);
    s.view.curCol = lm + s.text.length(s.view.curLine) + 2;
    const int32_t last = s.text.lineCount();
    if (last > 1 && s.text.line(last).empty()) s.text.endAt(last - 1);
  }

  s.view.curCol = std::clamp(s.view.curCol, lm + 2, lm + s.text.length(s.view.curLine) + 2);
  s.text.setModified();
  return Join::joined;
}

}  // namespace

void joinWithPrevious(EditorState& s) { joinLines(s); }

void deleteChar(EditorState& s) {
  const int length = s.text.length(s.view.curLine);
  if (s.layout.leftMargin + length > s.view.curCol - 2) {
    const int t = textIndex(s);
    if (t >= 1) {
      std::string line = curLineText(s);
      line.erase(static_cast<size_t>(t - 1), 1);
      s.text.setLine(s.view.curLine, std::move(line));
    }
  } else if (s.view.curLine < s.text.lineCount()) {
    ++s.view.curLine;
    if (joinLines(s) == Join::refused) {
      --s.view.curLine;
      showTextTooLong(s);
      return;
    }
  }
  s.text.setModified();
}

void backspace(EditorState& s) {
  if (s.view.curCol > s.layout.leftMargin + 2) {
    --s.view.curCol;
    const int t = textIndex(s);
    if (t >= 1 && t <= s.text.length(s.view.curLine)) {
      std::string line = curLineText(s);
      line.erase(static_cast<size_t>(t - 1), 1);
      s.text.setLine(s.view.curLine, std::move(line));
    }
  } else if (joinLines(s) == Join::refused) {
    showTextTooLong(s);
    return;
  }
  s.text.setModified();
}

}  // namespace orv

#include "edit/word_wrap.h"

#include <string.h>

#include <algorithm>

#include "edit/editing.h"
#include "core/string_helpers.h"

namespace orv {

LineBreak breakAtWidth(std::string_view line, int width, bool utf8) {
  if (width < 0) return {line.size(), line.size()};
  const size_t w = static_cast<size_t>(width);
  // The last blank up to position width + 1 (one just past the width
  // counts), else the position width + 1 itself.
  const size_t searched = std::min(line.size(), w + 1);
  const void* blank = searched ? ::memrchr(line.data(), ' ', searched) : nullptr;
  size_t at = blank ? static_cast<size_t>(static_cast<const char*>(blank) - line.data()) : w;
  if (at >= line.size()) return {line.size(), line.size()};
  // Back to the start of the sequence the cut would fall into.
  if (utf8 && !blank) {
    size_t start = at;
    while (start > 0 && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80) --start;
    if (start > 0) at = start;
  }
  return {at, line[at] == ' ' ? at + 1 : at};
}

void splitAtWidth(const std::string& line, int width, std::string& kept, std::string& carried,
                  bool utf8) {
  const LineBreak b = breakAtWidth(line, width, utf8);
  carried.assign(line, b.carriedFrom);
  kept.assign(line, 0, b.keptLength);
}

WrapPlan planWrap(const Document& buf, int32_t first, std::string firstText, int32_t shift,
                  int32_t lineCount, int width) {
  WrapPlan plan;
  plan.first = first;
  plan.lineCount = lineCount;
  const size_t w = static_cast<size_t>(std::max(width, 0));
  // A blank typed just past the margin is dropped rather than wrapped; the
  // blank that ends a line broken softly is the file's own and parts two
  // words: there the line is wrapped, the blank becoming the line end.
  if (firstText.size() == w + 1 && firstText.back() == ' ' && !buf.softEnd(first + shift)) {
    firstText.pop_back();
    plan.add(firstText);
    return plan;
  }
  int32_t lc = lineCount;
  int32_t i = first;
  std::string cur = std::move(firstText);
  // Reused from line to line: their room stays.
  std::string carried, next;
  for (;;) {
    if (lc < i) {
      ++lc;
      ++plan.linesNeeded;
    }
    const LineBreak b = breakAtWidth(cur, width, buf.utf8Sequences());
    plan.breaks.push_back(b);
    plan.add(std::string_view(cur).substr(0, b.keptLength));
    carried.assign(cur, b.carriedFrom);
    next.assign(carried);
    // Words carried into the rest of a line broken softly join it as
    // they stood in the file, with no blank put between.
    if (!buf.softEnd(i + shift)) next += ' ';
    next += buf.line(i + 1 + shift);
    cur.swap(next);
    ++i;
    if (cur.size() <= w) break;
  }
  // The blanks that end a piece of a line broken softly are the file's.
  const std::string trimmed = trimRight(cur);
  const bool receivedIntoEmpty = trimmed == trimRight(carried);
  if (!buf.softEnd(i + shift) || receivedIntoEmpty) cur = trimmed;
  plan.add(cur);
  if (receivedIntoEmpty) {
    // The carried text took the place of an empty line; one goes in behind
    // it. That needs a line unless the receiving line was the text's last.
    if (i != lc) ++plan.linesNeeded;
    if (lc < buf.maxLines()) ++lc;
    plan.emptyLineAfter = true;
  }
  plan.lineCount = lc;
  return plan;
}

WrapPlan::Place WrapPlan::follow(size_t q) const {
  if (breaks.empty()) return {0, std::min(q, lines() ? line(0).size() : 0)};
  for (size_t k = 0; k < breaks.size(); ++k) {
    const LineBreak& b = breaks[k];
    if (q <= b.keptLength) return {k, q};
    if (q <= b.carriedFrom) return {k, b.keptLength};
    q -= b.carriedFrom;
  }
  return {breaks.size(), q};
}

void applyWrap(EditorState& s, const WrapPlan& plan) {
  int32_t n = plan.first;
  for (size_t k = 0; k < plan.lines(); ++k) {
    // A break the wrap makes is the user's: a real line end. The last line
    // keeps the end the receiving line had.
    if (k + 1 < plan.lines()) s.text.setSoftEnd(n, false);
    s.text.setLine(n++, plan.line(k));
  }
  // The count the plan ends with counts the empty line behind the lines
  // (where the text had room for it), which goes in last.
  s.text.extendTo(plan.lineCount - (plan.emptyLineAfter ? 1 : 0));
  if (plan.emptyLineAfter) s.text.insertLine(n, "", true);
}

}  // namespace orv

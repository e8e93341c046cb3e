#include "edit/word_wrap.h"

#include <string.h>

#include <algorithm>

#include "edit/editing.h"
#include "core/string_helpers.h"

namespace orv {

WordSplit wordSplitOf(const EditorState& s, const Document& text) {
  if (!s.hyphenation.on || !s.hyphenation.patterns) return {};
  return {s.hyphenation.patterns.get(), &text.charset()};
}

std::vector<size_t> hyphenPoints(std::string_view word, const WordSplit& split) {
  if (!split) return {};
  const CharSet& cs = *split.charset;
  const auto letter = [&](char c) { return cs.isLetterCode(static_cast<uint8_t>(c)); };
  // Quotes and brackets in front, punctuation behind, are no part of it.
  size_t from = 0, to = word.size();
  while (from < to && !letter(word[from])) ++from;
  while (to > from && !letter(word[to - 1])) --to;
  std::u32string chars;
  chars.reserve(to - from);
  for (size_t i = from; i < to; ++i) chars += cs.charOf(static_cast<uint8_t>(word[i]));
  std::vector<size_t> at = split.patterns->points(chars);
  for (size_t& p : at) p += from;
  return at;
}

LineBreak splitWord(std::string_view word, size_t room, const WordSplit& split) {
  if (room < 2) return {};
  for (size_t h = std::min(word.size() - 1, room); h-- > 1;)
    if (word[h] == '-' && h + 1 < word.size() && word[h + 1] != '-') return {h + 1, h + 1, false};
  const size_t first = std::min(word.find('-'), word.size());
  const std::vector<size_t> at = hyphenPoints(word.substr(0, first), split);
  for (auto it = at.rbegin(); it != at.rend(); ++it)
    if (*it + 1 <= room) return {*it, *it, true};
  return {};
}

std::string keptPart(std::string_view line, const LineBreak& b) {
  std::string kept(line.substr(0, b.keptLength));
  if (b.hyphen) kept += '-';
  return kept;
}

LineBreak breakAtWidth(std::string_view line, int width, bool utf8, const WordSplit& split) {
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
  if (split && !utf8) {
    // The word standing across the width may be split, so that part of
    // it stays on the line.
    const size_t from = blank ? at + 1 : 0;
    if (from < w) {
      const size_t end = std::min(line.find(' ', from), line.size());
      const LineBreak part = splitWord(line.substr(from, end - from), w - from, split);
      if (part.keptLength > 0) return {from + part.keptLength, from + part.carriedFrom, part.hyphen};
    }
  }
  return {at, line[at] == ' ' ? at + 1 : at};
}

void splitAtWidth(const std::string& line, int width, std::string& kept, std::string& carried,
                  bool utf8, const WordSplit& split) {
  const LineBreak b = breakAtWidth(line, width, utf8, split);
  carried.assign(line, b.carriedFrom);
  kept = keptPart(line, b);
}

WrapPlan planWrap(const Document& buf, int32_t first, std::string firstText, int32_t shift,
                  int32_t lineCount, int width, const WordSplit& split) {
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
    const LineBreak b = breakAtWidth(cur, width, buf.utf8Sequences(), split);
    plan.breaks.push_back(b);
    plan.add(std::string_view(cur).substr(0, b.keptLength), b.hyphen);
    carried.assign(cur, b.carriedFrom);
    next.assign(carried);
    const LineView receiver = buf.line(i + 1 + shift);
    // Words carried into the rest of a line broken softly join it as
    // they stood in the file, with no blank put between; the front of a
    // word split by the wrap joins its rest without the hyphen.
    if (joinsHyphenated(buf, i + shift, carried, receiver))
      next.pop_back();
    else if (!buf.softEnd(i + shift))
      next += ' ';
    next += receiver;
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

bool joinsHyphenated(const Document& buf, int32_t n, std::string_view upper, std::string_view lower) {
  return buf.softHyphen(n) && !upper.empty() && upper.back() == '-' && !lower.empty();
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

void splitCompletedWord(EditorState& s) {
  const int32_t n = s.hyphenation.wrappedWordLine;
  s.hyphenation.wrappedWordLine = 0;
  const WordSplit split = wordSplitOf(s, s.text);
  if (!split || !s.insertMode || n != s.view.curLine || n < 2 || s.text.utf8Sequences()) return;
  const LineView line = curLineText(s);
  const int t = textIndex(s);
  if (t < 2 || static_cast<size_t>(t - 1) > line.size()) return;
  const size_t end = static_cast<size_t>(t - 1);
  // The cursor stands right behind the line's first word.
  if (line.find(' ') < end || (end < line.size() && line[end] != ' ')) return;
  const std::string upper = s.text.line(n - 1);
  if (upper.empty() || upper.back() == ' ' || s.text.softEnd(n - 1)) return;
  std::string word(line.substr(0, end));
  std::string base = upper + " ";
  size_t front = 0;  // of the word, on the line above already
  if (s.text.softHyphen(n - 1)) {
    // Split while it was typed: the whole word decides anew.
    const size_t blank = upper.rfind(' ');
    const size_t start = blank == std::string::npos ? 0 : blank + 1;
    front = upper.size() - 1 - start;
    word = upper.substr(start, front) + word;
    base = upper.substr(0, start);
  } else if (upper.back() == '-' || upper.find(' ') == std::string::npos) {
    // Broken at the word's own hyphen, or a word longer than the line.
    return;
  }
  const int room = lineWidth(s) - static_cast<int>(base.size());
  if (room < 3 || word.size() <= static_cast<size_t>(room)) return;
  const LineBreak b = splitWord(word, static_cast<size_t>(room), split);
  if (b.keptLength <= front || !s.text.roomFor(0, 2)) return;
  s.text.setLine(n - 1, base + keptPart(word, b));
  s.text.setSoftHyphen(n - 1, b.hyphen);
  s.text.dropFront(n, b.carriedFrom - front);
  s.view.curCol -= static_cast<int>(b.carriedFrom - front);
}

void applyWrap(EditorState& s, const WrapPlan& plan) {
  int32_t n = plan.first;
  for (size_t k = 0; k < plan.lines(); ++k) {
    // A break the wrap makes is the user's: a real line end. The last line
    // keeps the end the receiving line had.
    const bool broken = k + 1 < plan.lines();
    if (broken) s.text.setSoftEnd(n, false);
    s.text.setLine(n, plan.line(k));
    if (broken) s.text.setSoftHyphen(n, plan.breaks[k].hyphen);
    ++n;
  }
  // The count the plan ends with counts the empty line behind the lines
  // (where the text had room for it), which goes in last.
  s.text.extendTo(plan.lineCount - (plan.emptyLineAfter ? 1 : 0));
  if (plan.emptyLineAfter) s.text.insertLine(n, "", true);
}

}  // namespace orv

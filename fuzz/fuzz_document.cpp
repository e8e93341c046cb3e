// The document against a plain model: any series of its edits keeps the
// lines, the count (1..maxLines, no text behind it) and the block (none,
// an open begin, or lines within the text) as the model has them, where
// the model moves the block one line at a time by the editing commands'
// rules. Each edit reports changes that add up to the change of the count.
// Taking the journal back gives the first text, count and block, and
// putting it in force again the last.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/document.h"

#include "fuzz_reader.h"

using namespace orv;

namespace {

using Reader = FuzzReader;

struct Counter : ChangeListener {
  int calls = 0;
  int64_t net = 0;
  void changed(const Change& c) override {
    ++calls;
    net += c.inserted - c.removed;
    if (c.first < 1 || c.removed < 0 || c.inserted < 0) __builtin_trap();
  }
};

struct Model {
  std::vector<std::string> lines;  // lines[0] is line 1; lineCount = size
  int32_t start = 0, end = 0;

  // The block rules, one line at a time.
  void inserted(int32_t n, bool intoBlock) {
    if (intoBlock) {
      if (start > n) {
        ++start;
        if (end != 0) ++end;
      } else if (start <= n && n <= end) {
        ++end;
      }
    } else {
      if (start != 0 && start >= n) {
        ++start;
        if (end != 0) ++end;
      } else if (start < n && n <= end) {
        ++end;
      }
    }
  }
  void removed(int32_t n) {
    if (start > n) {
      --start;
      if (end != 0) --end;
    } else if (start <= n && n <= end) {
      --end;
      if (end < start) start = end = 0;
    }
  }
  void keepInText() {
    const int32_t count = static_cast<int32_t>(lines.size());
    if (end == 0) {
      if (start > count) start = 0;
      return;
    }
    if (end > count) end = count;
    if (start < 1 || start > end) start = end = 0;
  }
  int32_t count() const { return static_cast<int32_t>(lines.size()); }
};

void check(const Document& d, const Model& m) {
  if (d.lineCount() != m.count() || d.lineCount() < 1 || d.lineCount() > d.maxLines()) __builtin_trap();
  if (d.lastTextLine() > d.lineCount()) __builtin_trap();
  for (int32_t n = 1; n <= d.capacity(); ++n) {
    const std::string want = n <= m.count() ? m.lines[static_cast<size_t>(n - 1)] : std::string();
    if (d.line(n) != want) __builtin_trap();
  }
  if (d.blockStart() != m.start || d.blockEnd() != m.end) __builtin_trap();
}

std::string textOf(Reader& in) {
  const uint32_t len = in.byte() % 24;
  const uint32_t fill = in.byte();
  std::string s(len, 'a');
  for (uint32_t i = 0; i < len; ++i) s[i] = static_cast<char>('a' + (fill + i) % 26);
  if (len > 4) s[len / 2] = ' ';
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const int32_t maxLines = 1 + in.below(40);
  Document d;
  d.reset(maxLines);
  Model m;
  m.lines.assign(1, std::string());
  std::vector<Splice> journal;
  d.setJournal(&journal);
  const Document::Shape first = d.shape();
  const std::vector<std::string> firstLines = m.lines;
  Counter counter;
  d.addListener(&counter);

  while (in.left > 0) {
    const uint32_t op = in.byte() % 12;
    const int32_t count = m.count();
    const int32_t n = 1 + in.below(count);
    const int32_t before = d.lineCount();
    counter = Counter{};
    switch (op) {
      case 0: {
        const std::string s = textOf(in);
        d.setLine(n, s);
        m.lines[static_cast<size_t>(n - 1)] = s;
        break;
      }
      case 1: {  // one line in, apart from a block or into it
        if (count >= maxLines) break;
        const int32_t at = 1 + in.below(count + 1);
        const bool into = (in.byte() & 1) != 0;
        const std::string s = textOf(in);
        d.insertLine(at, s, into);
        m.lines.insert(m.lines.begin() + (at - 1), s);
        m.inserted(at, into);
        break;
      }
      case 2: {  // several lines at once
        const int32_t k = 1 + in.below(4);
        if (count + k > maxLines) break;
        const int32_t at = 1 + in.below(count + 1);
        const bool into = (in.byte() & 1) != 0;
        LineList lines;
        std::vector<std::string> added;
        for (int32_t j = 0; j < k; ++j) {
          added.push_back(textOf(in));
          lines.add(added.back());
        }
        d.insertLines(at, std::move(lines), into);
        m.lines.insert(m.lines.begin() + (at - 1), added.begin(), added.end());
        for (int32_t j = 0; j < k; ++j) m.inserted(at, into);
        break;
      }
      case 3: {
        const int32_t k = 1 + in.below(6);
        d.deleteLines(n, k);
        const int32_t within = std::min(k, count - n + 1);
        m.lines.erase(m.lines.begin() + (n - 1), m.lines.begin() + (n - 1 + within));
        for (int32_t j = 0; j < within; ++j) m.removed(n);
        if (m.lines.empty()) m.lines.emplace_back();
        break;
      }
      case 4: {  // Enter
        if (count >= maxLines) break;
        const std::string line = m.lines[static_cast<size_t>(n - 1)];
        const size_t at = std::min<size_t>(in.byte() % 26, line.size());
        d.splitLine(n, at);
        m.lines[static_cast<size_t>(n - 1)] = line.substr(0, at);
        m.lines.insert(m.lines.begin() + n, line.substr(at));
        m.inserted(n, false);
        break;
      }
      case 5: {  // Backspace at a line's start
        if (n >= count) break;
        const std::string joined = m.lines[static_cast<size_t>(n - 1)] + " " + m.lines[static_cast<size_t>(n)];
        d.joinLines(n, joined);
        m.lines[static_cast<size_t>(n - 1)] = joined;
        m.lines.erase(m.lines.begin() + n);
        m.removed(n + 1);
        break;
      }
      case 6: {  // a re-break or a paste: lines replaced by others
        const int32_t removed = 1 + in.below(count - n + 1);
        const int32_t k = in.below(5);
        if (count - removed + k > maxLines) break;
        const bool into = (in.byte() & 1) != 0;
        LineList lines;
        std::vector<std::string> put;
        for (int32_t j = 0; j < k; ++j) {
          put.push_back(textOf(in));
          lines.add(put.back());
        }
        d.replaceLines(n, removed, lines, into);
        m.lines.erase(m.lines.begin() + (n - 1), m.lines.begin() + (n - 1 + removed));
        m.lines.insert(m.lines.begin() + (n - 1), put.begin(), put.end());
        for (int32_t j = k; j < removed; ++j) m.removed(n + k);
        for (int32_t j = removed; j < k; ++j) m.inserted(n, into);
        if (m.lines.empty()) m.lines.emplace_back();
        break;
      }
      case 7: {
        const int32_t to = 1 + in.below(maxLines + 3);
        d.extendTo(to);
        while (m.count() < std::min(to, maxLines)) m.lines.emplace_back();
        break;
      }
      case 8:
        d.endAt(n);
        for (int32_t j = count; j > n; --j) m.removed(j);
        m.lines.resize(static_cast<size_t>(n));
        break;
      case 9: {
        const size_t k = in.byte() % 12;
        std::string& line = m.lines[static_cast<size_t>(n - 1)];
        if ((in.byte() & 1) != 0) {
          d.keepFront(n, k);
          line.resize(std::min(k, line.size()));
        } else {
          d.dropFront(n, k);
          line.erase(0, std::min(k, line.size()));
        }
        break;
      }
      default: {  // marks, also outside the text
        const int32_t s = in.below(count + 3) - 1;
        const int32_t e = (in.byte() & 3) == 0 ? 0 : in.below(count + 3) - 1;
        d.setBlock(s, e);
        const bool open = e == 0 && 1 <= s && s <= count;
        const bool whole = 1 <= s && s <= e && e <= count;
        m.start = open || whole ? s : 0;
        m.end = whole ? e : 0;
        break;
      }
    }
    m.keepInText();
    check(d, m);
    if (counter.net != d.lineCount() - before) __builtin_trap();
  }

  // The journal holds every edit: back to the start and forth again.
  const Document::Shape last = d.shape();
  const std::vector<std::string> lastLines = m.lines;
  d.setJournal(nullptr);
  d.undoSplices(journal, first);
  Model at0;
  at0.lines = firstLines;
  check(d, at0);
  d.redoSplices(journal, last);
  Model at1;
  at1.lines = lastLines;
  at1.start = last.blockStart;
  at1.end = last.blockEnd;
  check(d, at1);
  return 0;
}

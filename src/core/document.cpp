#include "core/document.h"

#include <algorithm>

namespace orv {

namespace {
// At most this many ranges are told apart; more are taken together, as a
// repaint of everything between them costs less than keeping them.
constexpr size_t kMostRanges = 64;
}  // namespace

// --- DirtyLines

void DirtyLines::changed(const Change& c) {
  if (c.removed == c.inserted) {
    if (c.inserted > 0) add({c.first, c.first + c.inserted - 1});
  } else {
    // The lines behind the change moved: all of them show something else.
    add({c.first, kToEnd});
  }
}

void DirtyLines::add(Range r) {
  // Ranges that touch or overlap r merge with it.
  auto it = std::lower_bound(ranges_.begin(), ranges_.end(), r.first,
                             [](const Range& a, int32_t first) { return a.last != kToEnd && a.last + 1 < first; });
  auto end = it;
  while (end != ranges_.end() && (r.last == kToEnd || end->first <= r.last + 1)) {
    r.first = std::min(r.first, end->first);
    r.last = end->last == kToEnd || r.last == kToEnd ? kToEnd : std::max(r.last, end->last);
    ++end;
  }
  it = ranges_.erase(it, end);
  ranges_.insert(it, r);
  if (ranges_.size() > kMostRanges) ranges_ = {{ranges_.front().first, ranges_.back().last}};
}

bool DirtyLines::contains(int32_t n) const {
  for (const Range& r : ranges_)
    if (r.first <= n && n <= r.last) return true;
  return false;
}

std::vector<DirtyLines::Range> DirtyLines::take() {
  std::vector<Range> out;
  out.swap(ranges_);
  return out;
}

// --- Document

const std::vector<EndSplice> Document::noEnds_;

Document::Document() { reset(1); }

Document::Document(const int64_t& budget) : budget_(&budget) { reset(1); }

bool Document::fits(int64_t lines, int64_t bytes, Keep keep) const {
  if (lines > maxLines()) return false;
  return bytes + (keep == Keep::reserve ? kReserve : 0) <= budget();
}

bool Document::roomFor(int64_t lines, int64_t bytes, Keep keep) const {
  if (lines > 0 && int64_t{count_} + lines > maxLines()) return false;
  const int64_t more = bytes + TextBuffer::kLineOverhead * std::max<int64_t>(lines, 0);
  if (more <= 0 && keep == Keep::nothing) return true;
  return fits(std::max<int64_t>(count_ + std::max<int64_t>(lines, 0), 1), bytesAtMost() + more, keep);
}

int64_t Document::freeBytes(Keep keep) const {
  return budget() - bytesUsed() - (keep == Keep::reserve ? kReserve : 0);
}

void Document::addListener(ChangeListener* l) {
  if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

void Document::removeListener(ChangeListener* l) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

void Document::report(const Change& c) {
  moveBlock(c);
  keepBlockInText();
  dirty_.changed(c);
  for (ChangeListener* l : listeners_) l->changed(c);
}

// The block follows the lines it holds. blockEnd 0 (only the begin set)
// stays 0, so that an open begin never turns into a block by a shift.
void Document::moveBlock(const Change& c) {
  int32_t& s = blockStart_;
  int32_t& e = blockEnd_;
  if (s == 0 && e == 0) return;
  const int32_t g = c.inserted - c.removed;
  if (g > 0) {
    const int32_t at = c.first;
    if (c.intoBlock) {
      if (s > at) {
        s += g;
        if (e != 0) e += g;
      } else if (s <= at && at <= e) {
        e += g;
      }
    } else {
      if (s >= at) s += g;
      if (e >= at) e += g;
    }
  } else if (g < 0) {
    const int32_t k = -g;
    const int32_t at = c.first + c.inserted;
    if (e == 0) {
      if (s > at) s = std::max(at, s - k);
    } else if (e >= at) {
      // A begin among the removed lines goes to the line that takes their
      // place; the block loses the lines it had among them.
      const int32_t start = s > at ? std::max(at, s - k) : s;
      const int32_t end = std::max(e - k, at - 1);
      if (end < start) {
        s = e = 0;
      } else {
        s = start;
        e = end;
      }
    }
  }
}

void Document::keepBlockInText() {
  if (blockEnd_ == 0) {
    if (blockStart_ > count_ || blockStart_ < 0) blockStart_ = 0;
    return;
  }
  if (blockEnd_ > count_) blockEnd_ = count_;
  if (blockStart_ < 1 || blockStart_ > blockEnd_) blockStart_ = blockEnd_ = 0;
}

void Document::setBlock(int32_t start, int32_t end) {
  // Marks outside the text are no block.
  const bool open = end == 0 && 1 <= start && start <= count_;
  const bool whole = 1 <= start && start <= end && end <= count_;
  blockStart_ = open || whole ? start : 0;
  blockEnd_ = whole ? end : 0;
}

void Document::reset(int32_t maxLines) {
  const int32_t before = count_;
  buf_.reset(maxLines);
  soft_.clear();
  hyph_.clear();
  count_ = 1;
  blockStart_ = blockEnd_ = 0;
  markers_.fill(0);
  report({1, before, 1});
}

void Document::setLine(int32_t n, std::string_view s) {
  if (n < 1 || n > capacity()) return;
  buf_.setLine(n, s);
  checkHyphen(n);
  report({n, 1, 1});
}

void Document::insertLine(int32_t n, std::string_view s, bool intoBlock) {
  if (n < 1 || n > capacity()) return;
  buf_.insertLine(n, s, count_);
  count_ = std::min(count_ + 1, maxLines());
  spliceEnds(n, 0, 1);
  spliceHyphens(n, 0, 1);
  report({n, 0, 1, intoBlock});
}

void Document::insertLines(int32_t n, LineList lines, bool intoBlock, std::vector<int32_t> softEnds) {
  const int32_t k = static_cast<int32_t>(lines.count());
  if (k == 0 || n < 1 || n > capacity()) return;
  buf_.insertLines(n, std::move(lines), count_);
  count_ = static_cast<int32_t>(std::min<int64_t>(int64_t{count_} + k, maxLines()));
  spliceEnds(n, 0, k, std::move(softEnds));
  spliceHyphens(n, 0, k);
  report({n, 0, k, intoBlock});
}

void Document::replaceLines(int32_t first, int32_t removed, const LineList& lines, bool intoBlock) {
  if (first < 1 || first > capacity()) return;
  const int32_t m = static_cast<int32_t>(lines.count());
  const int32_t common = std::min(removed, m);
  // The lines put in end really but the last, which ends as the last of
  // those it replaces did (a paste into a line broken softly, a block
  // formatted anew).
  const bool lastSoft = removed > 0 && softEnd(first + removed - 1);
  // Lines put in anew hyphenate by no wrap of this text.
  spliceHyphens(first, removed, m);
  size_t offset = 0;
  for (int32_t k = 0; k < common; ++k) {
    const uint32_t len = lines.lengths[static_cast<size_t>(k)];
    buf_.setLine(first + k, std::string_view(lines.chars).substr(offset, len));
    offset += len;
  }
  if (m < removed) {
    const int32_t at = first + m;
    const int32_t within = std::clamp(count_ - at + 1, 0, removed - m);
    buf_.deleteLines(at, removed - m, count_);
    if (m == 0) {
      if (first > 1 && softEnd(first - 1) && !lastSoft) spliceEnds(first - 1, 1, 1);
      spliceEnds(first, removed, 0);
      shrinkBy(first, within);
      return;
    }
    count_ = std::max(count_ - within, 1);
  } else if (m > removed) {
    LineList rest;
    rest.chars.assign(lines.chars, offset, std::string::npos);
    rest.lengths.assign(lines.lengths.begin() + common, lines.lengths.end());
    buf_.insertLines(first + common, std::move(rest), count_);
    count_ = static_cast<int32_t>(std::min<int64_t>(int64_t{count_} + (m - removed), maxLines()));
  }
  spliceEnds(first, removed, m, lastSoft ? std::vector<int32_t>{m - 1} : std::vector<int32_t>{});
  report({first, removed, m, intoBlock});
}

void Document::deleteLines(int32_t n, int32_t count) {
  if (n < 1 || count <= 0) return;
  const int32_t within = std::clamp(count_ - n + 1, 0, count);
  buf_.deleteLines(n, count, count_);
  spliceHyphens(n, count, 0);
  // The line before went on in the lines removed; where the last of them
  // ended the line really, so does the line before now.
  if (n > 1 && softEnd(n - 1) && !softEnd(n + count - 1)) spliceEnds(n - 1, 1, 1);
  spliceEnds(n, count, 0);
  shrinkBy(n, within);
}

void Document::shrinkBy(int32_t n, int32_t within) {
  const bool emptied = count_ - within < 1;
  count_ = std::max(count_ - within, 1);
  report({n, within, 0});
  // A text never has fewer than one line: an empty one takes the place of
  // the last removed.
  if (emptied) report({1, 0, 1, true});
}

void Document::splitLine(int32_t n, size_t at) {
  if (n < 1 || n >= capacity()) return;
  const LineView line = buf_.line(n);
  const size_t cut = std::min(at, line.size());
  std::string head(line.substr(0, cut));
  std::string tail(line.substr(cut));
  buf_.setLine(n, head);
  if (n < count_)
    buf_.insertLine(n + 1, tail, count_);
  else
    buf_.setLine(n + 1, tail);
  count_ = std::min(count_ + 1, maxLines());
  spliceEnds(n, 1, 2, softEnd(n) ? std::vector<int32_t>{1} : std::vector<int32_t>{});
  // The line's last character goes on the new line, unless nothing does.
  if (softHyphen(n)) spliceHyphens(n, 1, 2, {tail.empty() ? 0 : 1});
  report({n, 1, 2});
}

void Document::joinLines(int32_t n, std::string_view joined) {
  if (n < 1 || n >= capacity()) return;
  buf_.setLine(n, joined);
  const int32_t within = count_ > n ? 1 : 0;
  buf_.deleteLines(n + 1, 1, count_);
  count_ = std::max(count_ - within, 1);
  spliceEnds(n, 2, 1, softEnd(n + 1) ? std::vector<int32_t>{0} : std::vector<int32_t>{});
  spliceHyphens(n, 2, 1, softHyphen(n + 1) ? std::vector<int32_t>{0} : std::vector<int32_t>{});
  checkHyphen(n);
  report({n, 1 + within, 1});
}

void Document::keepFront(int32_t n, size_t length) {
  buf_.keepFront(n, length);
  checkHyphen(n);
  report({n, 1, 1});
}

void Document::dropFront(int32_t n, size_t count) {
  buf_.dropFront(n, count);
  checkHyphen(n);
  report({n, 1, 1});
}

void Document::extendTo(int32_t n) {
  n = std::min(n, maxLines());
  if (n <= count_) return;
  const int32_t before = count_;
  count_ = n;
  report({before + 1, 0, n - before});
}

void Document::endAt(int32_t n) {
  n = std::max(n, 1);
  if (n >= count_) return;
  const int32_t before = count_;
  for (int32_t k = n + 1; k <= std::min(before, lastTextLine()); ++k) buf_.setLine(k, {});
  count_ = n;
  spliceEnds(n, before - n + 1, 1);
  spliceHyphens(n + 1, before - n, before - n);
  report({n + 1, before - n, 0});
}

void Document::assign(const Document& from) {
  const int32_t before = count_;
  const int32_t start = blockStart_, end = blockEnd_;
  buf_.reset(from.maxLines());
  buf_.reserve(from.lastTextLine());
  for (int32_t n = 1; n <= from.lastTextLine(); ++n) buf_.setLine(n, from.line(n));
  buf_.utf8Sequences = from.buf_.utf8Sequences;
  charset_ = from.charset_;
  count_ = from.count_;
  std::vector<int32_t> soft = from.softEnds();
  for (int32_t& n : soft) n -= 1;
  spliceEnds(1, before, count_, std::move(soft));
  std::vector<int32_t> hyph;
  hyph.reserve(from.hyph_.size());
  for (int32_t n : from.hyph_) hyph.push_back(n - 1);
  spliceHyphens(1, before, count_, std::move(hyph));
  report({1, before, count_});
  // Re-broken as a whole, the text keeps its block by number.
  blockStart_ = start;
  blockEnd_ = end;
  keepBlockInText();
}

void Document::finishLoad(int32_t first, int32_t lineCount) {
  const int32_t before = count_;
  count_ = std::clamp(lineCount, 1, maxLines());
  first = std::max(first, 1);
  hyph_.erase(std::lower_bound(hyph_.begin(), hyph_.end(), first), hyph_.end());
  report({first, std::max(before - first + 1, 0), std::max(count_ - first + 1, 0)});
}

void Document::setSoftEnds(int32_t first, int32_t count, std::vector<int32_t> offsets) {
  if (first < 1 || count <= 0) return;
  if (spliceEnds(first, count, count, std::move(offsets))) report({first, count, count});
}

std::vector<int32_t> Document::softEndsIn(int32_t first, int32_t last) const {
  std::vector<int32_t> out;
  for (size_t i = softRunFrom(first); i < soft_.size() && soft_[i].first <= last; ++i)
    for (int32_t n = std::max(soft_[i].first, first); n <= std::min(soft_[i].last, last); ++n) out.push_back(n);
  return out;
}

void Document::dropSoftEndsFrom(int32_t n) {
  size_t i = softRunFrom(n);
  if (i < soft_.size() && soft_[i].first < n) soft_[i++].last = n - 1;
  soft_.erase(soft_.begin() + static_cast<std::ptrdiff_t>(i), soft_.end());
}

namespace {

// Adds lines r.first..r.last, which lie behind every run of to, joining
// the last run where they touch it.
template <class Run>
void addRun(std::vector<Run>& to, Run r) {
  if (r.first > r.last) return;
  if (!to.empty() && to.back().last + 1 >= r.first) to.back().last = std::max(to.back().last, r.last);
  else to.push_back(r);
}

}  // namespace

bool Document::spliceEnds(int32_t at, int32_t removed, int32_t inserted, std::vector<int32_t> after) {
  const int32_t end = at + removed;
  const size_t lo = softRunFrom(at);
  size_t hi = lo;
  while (hi < soft_.size() && soft_[hi].first < end) ++hi;
  // Most texts have no soft end behind the change: nothing to do.
  if (lo == hi && after.empty() && (hi == soft_.size() || removed == inserted)) return false;
  EndSplice e{at, removed, inserted, {}, {}};
  for (size_t i = lo; i < hi; ++i)
    for (int32_t n = std::max(soft_[i].first, at); n <= std::min(soft_[i].last, end - 1); ++n) e.before.push_back(n - at);
  if (e.before == after && removed == inserted) return false;
  const int32_t shift = inserted - removed;
  // The runs over the changed lines give way to: what of the first lies in
  // front of them, the new ends, what of the last lies behind them.
  std::vector<SoftRun> mid;
  if (lo > 0) mid.push_back(soft_[lo - 1]);
  if (lo < hi && soft_[lo].first < at) addRun(mid, SoftRun{soft_[lo].first, at - 1});
  int32_t last = at - 1;
  for (int32_t off : after)
    if (off >= 0 && off < inserted && at + off > last) {
      last = at + off;
      addRun(mid, SoftRun{last, last});
    }
  if (lo < hi && soft_[hi - 1].last >= end) addRun(mid, SoftRun{end + shift, soft_[hi - 1].last + shift});
  for (size_t i = hi; i < soft_.size(); ++i) {
    soft_[i].first += shift;
    soft_[i].last += shift;
  }
  if (hi < soft_.size()) {
    addRun(mid, soft_[hi]);
    ++hi;
  }
  const size_t from = lo > 0 ? lo - 1 : lo;
  soft_.erase(soft_.begin() + static_cast<std::ptrdiff_t>(from), soft_.begin() + static_cast<std::ptrdiff_t>(hi));
  soft_.insert(soft_.begin() + static_cast<std::ptrdiff_t>(from), mid.begin(), mid.end());
  // Lines pushed beyond the capacity are gone, and their ends with them.
  dropSoftEndsFrom(capacity() + 1);
  if (endJournal_) {
    e.after = std::move(after);
    endJournal_->push_back(std::move(e));
  }
  return true;
}

void Document::setSoftHyphens(int32_t first, int32_t count, std::vector<int32_t> offsets) {
  if (first < 1 || count <= 0) return;
  // Only a line that ends with a hyphen can end with a soft one.
  std::erase_if(offsets, [&](int32_t off) {
    if (off < 0 || off >= count) return true;
    const LineView line = buf_.line(first + off);
    return line.empty() || line.back() != '-';
  });
  spliceHyphens(first, count, count, std::move(offsets));
}

void Document::checkHyphen(int32_t n) {
  if (!softHyphen(n)) return;
  const LineView line = buf_.line(n);
  if (line.empty() || line.back() != '-') spliceHyphenMarks(n, 1, 1, {});
}

bool Document::spliceHyphenMarks(int32_t at, int32_t removed, int32_t inserted, std::vector<int32_t> after) {
  std::vector<int32_t>& marks = hyph_;
  const auto lo = std::lower_bound(marks.begin(), marks.end(), at);
  const auto hi = std::lower_bound(lo, marks.end(), at + removed);
  if (lo == hi && after.empty() && (hi == marks.end() || removed == inserted)) return false;
  EndSplice e{at, removed, inserted, {}, {}, true};
  for (auto it = lo; it != hi; ++it) e.before.push_back(*it - at);
  if (e.before == after && removed == inserted) return false;
  const int32_t shift = inserted - removed;
  for (auto it = hi; it != marks.end(); ++it) *it += shift;
  auto it = marks.erase(lo, hi);
  std::vector<int32_t> lines;
  lines.reserve(after.size());
  for (int32_t off : after)
    if (off >= 0 && off < inserted && (lines.empty() || at + off > lines.back())) lines.push_back(at + off);
  marks.insert(it, lines.begin(), lines.end());
  // Lines pushed beyond the capacity are gone, and their marks with them.
  marks.erase(std::upper_bound(marks.begin(), marks.end(), capacity()), marks.end());
  if (endJournal_) {
    e.after = std::move(after);
    endJournal_->push_back(std::move(e));
  }
  return true;
}

void Document::applyEnds(const EndSplice& e, bool undo) {
  const int32_t present = undo ? e.inserted : e.removed;
  const int32_t held = undo ? e.removed : e.inserted;
  std::vector<EndSplice>* const j = endJournal_;
  endJournal_ = nullptr;
  if (e.hyphens)
    spliceHyphenMarks(e.at, present, held, undo ? e.before : e.after);
  else
    spliceEnds(e.at, present, held, undo ? e.before : e.after);
  endJournal_ = j;
}

namespace {

// The lines a run of changes touched, where they are once all are made:
// each change (lines at..at+removed-1 gave way to inserted) moves what was
// touched before and adds the lines it put in.
struct Touched {
  int32_t lo = 0, hi = 0;  // lines lo..hi-1; empty while lo == hi
  void add(int32_t at, int32_t removed, int32_t inserted) {
    const int32_t shift = inserted - removed;
    if (lo < hi) {
      lo = lo < at ? lo : lo < at + removed ? at : lo + shift;
      hi = hi <= at ? hi : hi <= at + removed ? at + inserted : hi + shift;
    }
    if (inserted > 0) {
      if (lo >= hi) {
        lo = at;
        hi = at + inserted;
      } else {
        lo = std::min(lo, at);
        hi = std::max(hi, at + inserted);
      }
    }
  }
  // Lines of the text changing: where lines are only taken out, the line
  // in front counts as touched, as the journal's replay of a removal ends
  // it really when it ended softly.
  void addLines(int32_t at, int32_t removed, int32_t inserted) {
    add(at, removed, inserted);
    if (inserted == 0 && removed > 0 && at > 1) add(at - 1, 1, 1);
  }
  void add(const Touched& t) {
    if (t.lo >= t.hi) return;
    if (lo >= hi) {
      *this = t;
      return;
    }
    lo = std::min(lo, t.lo);
    hi = std::max(hi, t.hi);
  }
};

}  // namespace

void Document::reportEnds(int32_t lo, int32_t hi) {
  hi = std::min(hi, capacity() + 1);
  if (lo < 1 || lo >= hi) return;
  report({lo, hi - lo, hi - lo});
}

void Document::applySplice(Splice& sp, bool undo) {
  const int32_t present = static_cast<int32_t>(undo ? sp.insertedCount : sp.removedCount);
  const int32_t held = static_cast<int32_t>(sp.held.count());
  if (undo)
    buf_.undoSplice(sp);
  else
    buf_.redoSplice(sp);
  report({static_cast<int32_t>(sp.at) + 1, present, held});
}

// The ends are put back after the lines. The lines told to the listeners
// on the way may have shown ends not yet put back, so once all are, the
// lines touched by either are told again (only where ends changed at all).
void Document::undoSplices(std::vector<Splice>& splices, const std::vector<EndSplice>& ends, const Shape& to) {
  std::vector<Splice>* const j = buf_.journal();
  // While the lines go back and forth, the text reaches as far as either
  // end of the step has it: what is told on the way cuts off no line.
  count_ = std::max(count_, to.lineCount);
  buf_.setJournal(nullptr);
  Touched lines, endLines;
  for (auto it = splices.rbegin(); it != splices.rend(); ++it) {
    lines.addLines(static_cast<int32_t>(it->at) + 1, static_cast<int32_t>(it->insertedCount),
                   static_cast<int32_t>(it->held.count()));
    applySplice(*it, true);
  }
  for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
    endLines.add(it->at, it->inserted, it->removed);
    applyEnds(*it, true);
  }
  buf_.setJournal(j);
  count_ = to.lineCount;
  blockStart_ = to.blockStart;
  blockEnd_ = to.blockEnd;
  if (!ends.empty()) {
    lines.add(endLines);
    reportEnds(lines.lo, lines.hi);
  }
  // The changes were told while the count was still the old one; where
  // the text ends now is told last.
  if (!splices.empty() || !ends.empty()) report({std::min(count_, capacity()), 0, 0});
}

void Document::redoSplices(std::vector<Splice>& splices, const std::vector<EndSplice>& ends, const Shape& to) {
  std::vector<Splice>* const j = buf_.journal();
  // While the lines go back and forth, the text reaches as far as either
  // end of the step has it: what is told on the way cuts off no line.
  count_ = std::max(count_, to.lineCount);
  buf_.setJournal(nullptr);
  Touched lines, endLines;
  for (Splice& sp : splices) {
    lines.addLines(static_cast<int32_t>(sp.at) + 1, static_cast<int32_t>(sp.removedCount),
                   static_cast<int32_t>(sp.held.count()));
    applySplice(sp, false);
  }
  for (const EndSplice& e : ends) {
    endLines.add(e.at, e.removed, e.inserted);
    applyEnds(e, false);
  }
  buf_.setJournal(j);
  count_ = to.lineCount;
  blockStart_ = to.blockStart;
  blockEnd_ = to.blockEnd;
  if (!ends.empty()) {
    lines.add(endLines);
    reportEnds(lines.lo, lines.hi);
  }
  // The changes were told while the count was still the old one; where
  // the text ends now is told last.
  if (!splices.empty() || !ends.empty()) report({std::min(count_, capacity()), 0, 0});
}

}  // namespace orv

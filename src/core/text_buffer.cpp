#include "core/text_buffer.h"

#include <algorithm>
#include <new>

namespace orv {

namespace {
const std::string kEmpty;
}

void TextBuffer::reset(int32_t maxLines) {
  maxLines_ = std::max<int32_t>(maxLines, 1);
  store_.clear();
  store_.shrink_to_fit();
  gap_ = 0;
  gapLen_ = 0;
  chars_ = 0;
  lineCount = 1;
}

void TextBuffer::moveGap(size_t to) {
  if (gapLen_ == 0) {
    gap_ = to;
    return;
  }
  // Gap elements are empty; swapping keeps them so.
  while (gap_ > to) {
    --gap_;
    store_[gap_ + gapLen_].swap(store_[gap_]);
  }
  while (gap_ < to) {
    store_[gap_].swap(store_[gap_ + gapLen_]);
    ++gap_;
  }
}

void TextBuffer::insertAt(size_t k) {
  if (gapLen_ == 0) {
    // A gap in proportion to the text keeps the cost of opening it small
    // per inserted line.
    const size_t grow = std::max<size_t>(64, stored() / 4);
    store_.insert(store_.begin() + static_cast<long>(k), grow, std::string());
    gap_ = k;
    gapLen_ = grow;
  } else {
    moveGap(k);
  }
  ++gap_;
  --gapLen_;
}

void TextBuffer::eraseAt(size_t k, size_t count) {
  moveGap(k);
  for (size_t i = 0; i < count; ++i) {
    std::string().swap(store_[gap_ + gapLen_]);
    ++gapLen_;
  }
}

void TextBuffer::growTo(size_t n) {
  // Appending always lands at the logical end, whether the gap is there or not.
  if (n > stored()) store_.resize(store_.size() + (n - stored()));
}

const std::string& TextBuffer::line(int32_t n) const {
  if (n < 1 || static_cast<size_t>(n) > stored()) return kEmpty;
  return at(static_cast<size_t>(n - 1));
}

void TextBuffer::setLine(int32_t n, std::string s) {
  if (n < 1 || n > capacity()) return;
  size_t i = static_cast<size_t>(n - 1);
  if (i >= stored()) {
    if (s.empty()) return;
    // A line behind the text, as loading stores them: it becomes the last
    // one, so nothing after it needs trimming.
    growTo(i);
    chars_ += static_cast<int64_t>(s.size());
    store_.push_back(std::move(s));
    return;
  }
  std::string& slot = at(i);
  chars_ += static_cast<int64_t>(s.size()) - static_cast<int64_t>(slot.size());
  slot = std::move(s);
  trimTail();
}

void TextBuffer::insertLine(int32_t n, std::string s) {
  if (n < 1 || n > capacity()) return;
  size_t i = static_cast<size_t>(n - 1);
  // Only the lines up to lineCount move; the element after them is overwritten.
  size_t moving = static_cast<size_t>(std::clamp<int32_t>(lineCount, 0, capacity() - 1));
  if (i < moving) {
    if (moving < stored()) {
      chars_ -= static_cast<int64_t>(at(moving).size());
      eraseAt(moving, 1);
    }
    growTo(i);
    insertAt(i);
  } else {
    growTo(i + 1);
  }
  std::string& slot = at(i);
  chars_ += static_cast<int64_t>(s.size()) - static_cast<int64_t>(slot.size());
  slot = std::move(s);
  trimTail();
}

void TextBuffer::deleteLines(int32_t n, int32_t count) {
  if (n < 1 || count <= 0) return;
  size_t first = static_cast<size_t>(n - 1);
  size_t end = std::max(static_cast<size_t>(std::max<int32_t>(lineCount, 0)), first + count);
  end = std::min(end, stored());
  if (first >= end) return;
  size_t last = std::min(first + static_cast<size_t>(count), end);
  for (size_t k = first; k < last; ++k) chars_ -= static_cast<int64_t>(at(k).size());
  const bool linesAfterEnd = end < stored();
  eraseAt(first, last - first);
  // Lines stored beyond lineCount keep their places: empty elements fill
  // the end of the text in front of them.
  if (linesAfterEnd)
    for (size_t k = 0; k < last - first; ++k) insertAt(end - (last - first));
  trimTail();
}

void TextBuffer::keepFront(int32_t n, size_t length) {
  // Lines beyond the stored text are empty already.
  if (n < 1 || static_cast<size_t>(n) > stored()) return;
  std::string& slot = at(static_cast<size_t>(n - 1));
  if (length >= slot.size()) return;
  chars_ -= static_cast<int64_t>(slot.size() - length);
  slot.resize(length);
  slot.shrink_to_fit();
  trimTail();
}

void TextBuffer::dropFront(int32_t n, size_t count) {
  if (n < 1 || static_cast<size_t>(n) > stored() || count == 0) return;
  std::string& slot = at(static_cast<size_t>(n - 1));
  count = std::min(count, slot.size());
  chars_ -= static_cast<int64_t>(count);
  slot.erase(0, count);
  trimTail();
}

void TextBuffer::reserve(int32_t lines) {
  // Also room for the gap that inserting among those lines opens, so that
  // re-breaking them does not move them all to a bigger array.
  const size_t stored = static_cast<size_t>(std::clamp<int32_t>(lines, 0, capacity()));
  const size_t want = stored + std::max<size_t>(64, stored / 4) + gapLen_;
  if (want <= store_.capacity()) return;
  try {
    store_.reserve(want);
  } catch (const std::bad_alloc&) {
    // Without the room the lines still go in, only more slowly.
  }
}

void TextBuffer::trimTail() {
  while (stored() > 0 && at(stored() - 1).empty()) {
    if (gap_ + gapLen_ < store_.size()) {
      store_.pop_back();
    } else {
      --gap_;
      ++gapLen_;
    }
  }
  // A gap left at the very end holds nothing worth keeping.
  if (gap_ == stored() && gapLen_ > 0 && gapLen_ > store_.size() / 2) {
    store_.resize(gap_);
    gapLen_ = 0;
  }
}

}  // namespace orv

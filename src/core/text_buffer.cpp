#include "core/text_buffer.h"

#include <algorithm>

namespace orv {

namespace {
const std::string kEmpty;
}

void TextBuffer::reset(int32_t maxLines) {
  maxLines_ = std::max<int32_t>(maxLines, 1);
  lines_.clear();
  chars_ = 0;
  lineCount = 1;
}

const std::string& TextBuffer::line(int32_t n) const {
  if (n < 1 || static_cast<size_t>(n) > lines_.size()) return kEmpty;
  return lines_[static_cast<size_t>(n - 1)];
}

void TextBuffer::setLine(int32_t n, std::string s) {
  if (n < 1 || n > capacity()) return;
  size_t i = static_cast<size_t>(n - 1);
  if (i >= lines_.size()) {
    if (s.empty()) return;
    lines_.resize(i + 1);
  }
  chars_ += static_cast<int64_t>(s.size()) - static_cast<int64_t>(lines_[i].size());
  lines_[i] = std::move(s);
  trimTail();
}

void TextBuffer::insertLine(int32_t n, std::string s) {
  if (n < 1 || n > capacity()) return;
  size_t i = static_cast<size_t>(n - 1);
  // Only the lines up to lineCount move; an element beyond them is overwritten.
  size_t moving = static_cast<size_t>(std::clamp<int32_t>(lineCount, 0, capacity() - 1));
  if (lines_.size() < moving + 1) lines_.resize(std::min<size_t>(moving + 1, static_cast<size_t>(capacity())));
  if (i < moving && moving < lines_.size()) {
    chars_ -= static_cast<int64_t>(lines_[moving].size());
    std::string dropped;
    lines_[moving].swap(dropped);
    std::rotate(lines_.begin() + static_cast<long>(i), lines_.begin() + static_cast<long>(moving),
                lines_.begin() + static_cast<long>(moving) + 1);
  }
  if (i >= lines_.size()) lines_.resize(i + 1);
  chars_ += static_cast<int64_t>(s.size()) - static_cast<int64_t>(lines_[i].size());
  lines_[i] = std::move(s);
  trimTail();
}

void TextBuffer::deleteLines(int32_t n, int32_t count) {
  if (n < 1 || count <= 0) return;
  size_t first = static_cast<size_t>(n - 1);
  size_t end = std::max(static_cast<size_t>(std::max<int32_t>(lineCount, 0)), first + count);
  end = std::min(end, lines_.size());
  if (first >= end) return;
  size_t last = std::min(first + static_cast<size_t>(count), end);
  for (size_t k = first; k < last; ++k) {
    chars_ -= static_cast<int64_t>(lines_[k].size());
    lines_[k].clear();
  }
  std::rotate(lines_.begin() + static_cast<long>(first), lines_.begin() + static_cast<long>(last),
              lines_.begin() + static_cast<long>(end));
  trimTail();
}

void TextBuffer::trimTail() {
  while (!lines_.empty() && lines_.back().empty()) lines_.pop_back();
}

}  // namespace orv

#include "core/text_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace orv {

namespace {
// A record: chunk number (23 bits), offset in the chunk (20 bits), length
// (21 bits). Lines of more than half a chunk get a chunk of their own; their
// length field holds kOwnChunk and the length is what that chunk holds.
constexpr size_t kChunkSize = size_t{1} << 20;
constexpr size_t kOwnLine = kChunkSize / 2;
constexpr uint64_t kLenBits = 21, kOffBits = 20;
constexpr uint64_t kLenMask = (uint64_t{1} << kLenBits) - 1;
constexpr uint64_t kOffMask = (uint64_t{1} << kOffBits) - 1;
constexpr uint64_t kOwnChunk = kLenMask;
// Waste is compacted once it passes this much plus an eighth of the text.
constexpr int64_t kWasteSlack = 256 * 1024;

uint64_t pack(size_t chunk, size_t off, uint64_t len) {
  return (static_cast<uint64_t>(chunk) << (kOffBits + kLenBits)) | (static_cast<uint64_t>(off) << kLenBits) | len;
}
size_t chunkOf(uint64_t r) { return static_cast<size_t>(r >> (kOffBits + kLenBits)); }
size_t offOf(uint64_t r) { return static_cast<size_t>((r >> kLenBits) & kOffMask); }
uint64_t lenField(uint64_t r) { return r & kLenMask; }
}  // namespace

struct TextBuffer::Chunk {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  size_t used = 0;
  int64_t live = 0;
};

TextBuffer::TextBuffer() = default;
TextBuffer::~TextBuffer() = default;

void TextBuffer::reset(int32_t maxLines) {
  // Emptying a journalled buffer is a change like any other.
  if (journal_ && stored() > 0) record(0, stored(), {});
  maxLines_ = std::max<int32_t>(maxLines, 1);
  recs_.clear();
  recs_.shrink_to_fit();
  chunks_.clear();
  chunks_.shrink_to_fit();
  appendChunk_ = SIZE_MAX;
  gap_ = 0;
  gapLen_ = 0;
  live_ = 0;
  allocatedUsed_ = 0;
  lineCount = 1;
}

std::string_view TextBuffer::view(uint64_t r) const {
  const uint64_t len = lenField(r);
  if (len == 0) return {};
  const Chunk& c = *chunks_[chunkOf(r)];
  if (len == kOwnChunk) return {c.data.get(), c.used};
  return {c.data.get() + offOf(r), static_cast<size_t>(len)};
}

uint64_t TextBuffer::store(std::string_view s) {
  if (s.empty()) return 0;
  auto freeSlot = [this]() {
    for (size_t i = 0; i < chunks_.size(); ++i)
      if (!chunks_[i]) return i;
    chunks_.emplace_back();
    return chunks_.size() - 1;
  };
  if (s.size() > kOwnLine) {
    auto c = std::make_unique<Chunk>();
    c->data.reset(new char[s.size()]);
    std::memcpy(c->data.get(), s.data(), s.size());
    c->size = c->used = s.size();
    c->live = static_cast<int64_t>(s.size());
    const size_t k = freeSlot();
    chunks_[k] = std::move(c);
    live_ += static_cast<int64_t>(s.size());
    allocatedUsed_ += static_cast<int64_t>(s.size());
    return pack(k, 0, kOwnChunk);
  }
  if (appendChunk_ == SIZE_MAX || chunks_[appendChunk_]->size - chunks_[appendChunk_]->used < s.size()) {
    // s may lie in the old append chunk: the new chunk is made before that
    // one could be freed.
    auto c = std::make_unique<Chunk>();
    c->data.reset(new char[kChunkSize]);
    c->size = kChunkSize;
    const size_t old = appendChunk_;
    appendChunk_ = freeSlot();
    chunks_[appendChunk_] = std::move(c);
    if (old != SIZE_MAX && chunks_[old]->live == 0) {
      allocatedUsed_ -= static_cast<int64_t>(chunks_[old]->used);
      chunks_[old].reset();
    }
  }
  Chunk& c = *chunks_[appendChunk_];
  const size_t off = c.used;
  std::memcpy(c.data.get() + off, s.data(), s.size());
  c.used += s.size();
  c.live += static_cast<int64_t>(s.size());
  live_ += static_cast<int64_t>(s.size());
  allocatedUsed_ += static_cast<int64_t>(s.size());
  return pack(appendChunk_, off, s.size());
}

void TextBuffer::release(uint64_t r) {
  if (lenField(r) == 0) return;
  const size_t k = chunkOf(r);
  Chunk& c = *chunks_[k];
  const int64_t len = static_cast<int64_t>(view(r).size());
  c.live -= len;
  live_ -= len;
  if (c.live == 0 && k != appendChunk_) {
    allocatedUsed_ -= static_cast<int64_t>(c.used);
    chunks_[k].reset();
  }
}

void TextBuffer::maybeCompact() {
  if (wasteBytes() <= kWasteSlack + live_ / 8) return;
  // Copy every line into fresh chunks in text order and drop the old ones.
  // Lines with a chunk of their own keep it. The fresh chunks are all made
  // before anything moves, so running out of memory leaves the buffer as
  // it was (only not compacted).
  size_t need = 0, fill = kChunkSize;
  for (uint64_t r : recs_) {
    const uint64_t len = lenField(r);
    if (len == 0 || len == kOwnChunk) continue;
    if (kChunkSize - fill < len) {
      ++need;
      fill = 0;
    }
    fill += len;
  }
  std::vector<std::unique_ptr<Chunk>> fresh;
  try {
    fresh.reserve(need + chunks_.size());
    for (size_t k = 0; k < need; ++k) {
      auto c = std::make_unique<Chunk>();
      c->data.reset(new char[kChunkSize]);
      c->size = kChunkSize;
      fresh.push_back(std::move(c));
    }
  } catch (const std::bad_alloc&) {
    return;
  }
  size_t cur = SIZE_MAX;
  for (uint64_t& r : recs_) {
    const uint64_t len = lenField(r);
    if (len == 0) continue;
    if (len == kOwnChunk) {
      fresh.push_back(std::move(chunks_[chunkOf(r)]));
      r = pack(fresh.size() - 1, 0, kOwnChunk);
      continue;
    }
    if (cur == SIZE_MAX || kChunkSize - fresh[cur]->used < len) cur = cur == SIZE_MAX ? 0 : cur + 1;
    Chunk& c = *fresh[cur];
    const Chunk& from = *chunks_[chunkOf(r)];
    std::memcpy(c.data.get() + c.used, from.data.get() + offOf(r), len);
    r = pack(cur, c.used, len);
    c.used += len;
    c.live += static_cast<int64_t>(len);
  }
  chunks_.swap(fresh);
  fresh.clear();
  appendChunk_ = cur;  // SIZE_MAX when no normal chunk is in use
  allocatedUsed_ = 0;
  for (const auto& c : chunks_) allocatedUsed_ += static_cast<int64_t>(c->used);
}

void TextBuffer::moveGap(size_t to) {
  if (gapLen_ == 0) {
    gap_ = to;
    return;
  }
  // Gap records are kept empty (0), so that a record taken from the gap
  // holds no stale line; only the part the move left behind needs clearing.
  uint64_t* base = recs_.data();
  if (to < gap_) {
    std::memmove(base + to + gapLen_, base + to, (gap_ - to) * sizeof(uint64_t));
    std::fill(base + to, base + std::min(gap_, to + gapLen_), 0);
  } else if (to > gap_) {
    std::memmove(base + gap_, base + gap_ + gapLen_, (to - gap_) * sizeof(uint64_t));
    std::fill(base + std::max(to, gap_ + gapLen_), base + to + gapLen_, 0);
  }
  gap_ = to;
}

void TextBuffer::insertAt(size_t k, size_t count) {
  moveGap(k);
  if (gapLen_ < count) {
    // A gap in proportion to the text keeps the cost of opening it small
    // per inserted line.
    const size_t grow = std::max({size_t{64}, stored() / 4, count - gapLen_});
    recs_.insert(recs_.begin() + static_cast<long>(k), grow, 0);
    gapLen_ += grow;
  }
  gap_ += count;
  gapLen_ -= count;
}

void TextBuffer::eraseAt(size_t k, size_t count) {
  moveGap(k);
  for (size_t i = 0; i < count; ++i) {
    release(recs_[gap_ + gapLen_]);
    recs_[gap_ + gapLen_] = 0;
    ++gapLen_;
  }
}

void TextBuffer::growTo(size_t n) {
  // Appending always lands at the logical end, whether the gap is there or not.
  if (n > stored()) recs_.resize(recs_.size() + (n - stored()), 0);
}

LineView TextBuffer::line(int32_t n) const {
  if (n < 1 || static_cast<size_t>(n) > stored()) return {};
  return view(rec(static_cast<size_t>(n - 1)));
}

void TextBuffer::setLine(int32_t n, std::string_view s) {
  if (n < 1 || n > capacity()) return;
  size_t i = static_cast<size_t>(n - 1);
  if (i >= stored()) {
    if (s.empty()) return;
    if (journal_) record(stored(), 0, {s}, i - stored());
    // A line behind the text, as loading stores them: it becomes the last
    // one, so nothing after it needs trimming.
    const uint64_t r = store(s);
    growTo(i);
    recs_.push_back(r);
    return;
  }
  if (journal_) record(i, 1, {s});
  // Store first: s may be a view of the line it replaces.
  const uint64_t r = store(s);
  release(rec(i));
  rec(i) = r;
  trimTail();
  maybeCompact();
}

void TextBuffer::insertLine(int32_t n, std::string_view s) {
  if (n < 1 || n > capacity()) return;
  size_t i = static_cast<size_t>(n - 1);
  // Only the lines up to lineCount move; the element after them is overwritten.
  size_t moving = static_cast<size_t>(std::clamp<int32_t>(lineCount, 0, capacity() - 1));
  if (journal_) {
    if (i < moving) {
      if (moving < stored()) record(moving, 1, {});
      record(i, 0, {s});
    } else {
      record(i, 1, {s});
    }
  }
  const uint64_t r = store(s);
  if (i < moving) {
    if (moving < stored()) eraseAt(moving, 1);
    growTo(i);
    insertAt(i);
  } else {
    growTo(i + 1);
  }
  release(rec(i));
  rec(i) = r;
  trimTail();
  maybeCompact();
}

void TextBuffer::insertLines(int32_t n, LineList lines) {
  const size_t count = lines.count();
  if (count == 0 || n < 1 || n > capacity()) return;
  const size_t i = static_cast<size_t>(n - 1);
  const size_t moving = static_cast<size_t>(std::clamp<int32_t>(lineCount, 0, capacity() - 1));
  if (i >= moving || moving + count > static_cast<size_t>(capacity())) {
    // Behind the text, or pushing lines out of the capacity: line by line.
    const int32_t count0 = lineCount;
    size_t offset = 0;
    for (size_t k = 0; k < count; ++k) {
      insertLine(n + static_cast<int32_t>(k), std::string_view(lines.chars).substr(offset, lines.lengths[k]));
      offset += lines.lengths[k];
      ++lineCount;
    }
    lineCount = count0;
    return;
  }
  // Each of the single insertions would overwrite the element after the
  // growing text: together those are the count elements after lineCount.
  if (moving < stored()) {
    const size_t over = std::min(count, stored() - moving);
    if (journal_) record(moving, over, {});
    eraseAt(moving, over);
  }
  growTo(i);
  insertAt(i, count);
  size_t offset = 0;
  for (size_t k = 0; k < count; ++k) {
    rec(i + k) = store(std::string_view(lines.chars).substr(offset, lines.lengths[k]));
    offset += lines.lengths[k];
  }
  if (journal_) {
    Splice sp;
    sp.at = i;
    sp.inserted = std::move(lines);
    journal_->push_back(std::move(sp));
  }
  trimTail();
  maybeCompact();
}

void TextBuffer::deleteLines(int32_t n, int32_t count) {
  if (n < 1 || count <= 0) return;
  size_t first = static_cast<size_t>(n - 1);
  size_t end = std::max(static_cast<size_t>(std::max<int32_t>(lineCount, 0)), first + count);
  end = std::min(end, stored());
  if (first >= end) return;
  size_t last = std::min(first + static_cast<size_t>(count), end);
  const bool linesAfterEnd = end < stored();
  if (journal_) {
    record(first, last - first, {});
    if (linesAfterEnd) record(end - (last - first), 0, {}, last - first);
  }
  eraseAt(first, last - first);
  // Lines stored beyond lineCount keep their places: empty elements fill
  // the end of the text in front of them.
  if (linesAfterEnd)
    insertAt(end - (last - first), last - first);
  trimTail();
  maybeCompact();
}

void TextBuffer::keepFront(int32_t n, size_t length) {
  // Lines beyond the stored text are empty already.
  if (n < 1 || static_cast<size_t>(n) > stored()) return;
  uint64_t& r = rec(static_cast<size_t>(n - 1));
  std::string_view cur = view(r);
  if (length >= cur.size()) return;
  if (journal_) {
    record(static_cast<size_t>(n - 1), 1, {cur.substr(0, length)});
    std::vector<Splice>* j = journal_;
    journal_ = nullptr;
    keepFront(n, length);
    journal_ = j;
    return;
  }
  if (length == 0 || lenField(r) == kOwnChunk) {
    setLine(n, cur.substr(0, length));
    return;
  }
  // The front stays where it is; the cut tail becomes waste.
  Chunk& c = *chunks_[chunkOf(r)];
  const int64_t cut = static_cast<int64_t>(cur.size() - length);
  c.live -= cut;
  live_ -= cut;
  r = pack(chunkOf(r), offOf(r), length);
  trimTail();
  maybeCompact();
}

void TextBuffer::dropFront(int32_t n, size_t count) {
  if (n < 1 || static_cast<size_t>(n) > stored() || count == 0) return;
  uint64_t& r = rec(static_cast<size_t>(n - 1));
  std::string_view cur = view(r);
  count = std::min(count, cur.size());
  if (journal_) {
    record(static_cast<size_t>(n - 1), 1, {cur.substr(count)});
    std::vector<Splice>* j = journal_;
    journal_ = nullptr;
    dropFront(n, count);
    journal_ = j;
    return;
  }
  if (count == cur.size() || lenField(r) == kOwnChunk) {
    setLine(n, cur.substr(count));
    return;
  }
  Chunk& c = *chunks_[chunkOf(r)];
  c.live -= static_cast<int64_t>(count);
  live_ -= static_cast<int64_t>(count);
  r = pack(chunkOf(r), offOf(r) + count, cur.size() - count);
  trimTail();
  maybeCompact();
}

void TextBuffer::record(size_t at, size_t removed, std::initializer_list<std::string_view> inserted,
                        size_t emptiesBefore) {
  Splice sp;
  sp.at = at;
  for (size_t k = at; k < at + removed; ++k) sp.removed.add(k < stored() ? view(rec(k)) : std::string_view());
  for (size_t k = 0; k < emptiesBefore; ++k) sp.inserted.add({});
  for (std::string_view line : inserted) sp.inserted.add(line);
  journal_->push_back(std::move(sp));
}

void TextBuffer::applySplice(size_t at, size_t removeCount, const LineList& inserted) {
  // Lines beyond the stored text are empty: removing them changes nothing
  // that shows, and inserting there first pads with empty lines.
  if (at < stored()) eraseAt(at, std::min(removeCount, stored() - at));
  size_t offset = 0;
  bool any = at < stored();  // empty lines inside the text move the rest
  for (uint32_t len : inserted.lengths) any = any || len != 0;
  if (any) {
    growTo(at);
    insertAt(at, inserted.count());
    for (size_t k = 0; k < inserted.count(); ++k) {
      const uint32_t len = inserted.lengths[k];
      rec(at + k) = store(std::string_view(inserted.chars).substr(offset, len));
      offset += len;
    }
  }
  trimTail();
  maybeCompact();
}

void TextBuffer::reserve(int32_t lines) {
  // Also room for the gap that inserting among those lines opens, so that
  // re-breaking them does not move them all to a bigger array.
  const size_t want = static_cast<size_t>(std::clamp<int32_t>(lines, 0, capacity()));
  const size_t total = want + std::max<size_t>(64, want / 4) + gapLen_;
  if (total <= recs_.capacity()) return;
  try {
    recs_.reserve(total);
  } catch (const std::bad_alloc&) {
    // Without the room the lines still go in, only more slowly.
  }
}

void TextBuffer::trimTail() {
  while (stored() > 0 && lenField(rec(stored() - 1)) == 0) {
    if (gap_ + gapLen_ < recs_.size()) {
      recs_.pop_back();
    } else {
      --gap_;
      ++gapLen_;
    }
  }
  // A gap left at the very end holds nothing worth keeping.
  if (gap_ == stored() && gapLen_ > 0 && gapLen_ > recs_.size() / 2) {
    recs_.resize(gap_);
    gapLen_ = 0;
  }
}

}  // namespace orv

#include "core/text_buffer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <span>

#include "platform/disk/page_memory.h"

namespace orv {

namespace {
// Lines of kApart characters or more get an allocation of their own, so
// that a chunk is never left mostly empty and two length bytes always do.
constexpr uint32_t kOffBits = TextBuffer::kOffBits;
constexpr uint32_t kOffMask = (uint32_t{1} << kOffBits) - 1;
constexpr size_t kApart = 16384;
// While a file is read into the room reserveText took, its pages are filled
// in this far ahead of the writing: a filler that a busy machine keeps
// waiting for some milliseconds is still ahead. What it fills in the end is
// bounded by the estimate of the text, not by this.
constexpr size_t kFillAhead = size_t{8} << 20;
// Waste is compacted once it passes this much plus an eighth of the text.
constexpr int64_t kWasteSlack = 256 * 1024;
// What one round of compaction copies at most once the waste is within
// its bound again.
constexpr int64_t kMoveBudget = 4 << 20;

size_t lengthBytes(size_t len) { return len < 128 ? 1 : 2; }

void putLength(char* p, size_t len) {
  if (len < 128) {
    p[0] = static_cast<char>(len);
  } else {
    p[0] = static_cast<char>(0x80 | (len & 0x7F));
    p[1] = static_cast<char>(len >> 7);
  }
}

// The characters behind the length at p.
std::string_view readLine(const char* p) {
  const auto b0 = static_cast<unsigned char>(p[0]);
  if (b0 < 128) return {p + 1, b0};
  return {p + 2, (b0 & 0x7Fu) | (static_cast<size_t>(static_cast<unsigned char>(p[1])) << 7)};
}

// Finds a term in a stretch of bytes. Its first and last characters are
// compared eight places at a time, so that a term whose first letter is
// frequent does not stop at every such letter; only where both agree is
// the whole term compared.
class Finder {
 public:
  explicit Finder(std::string_view term) : t_(term), first_(spread(term.front())), last_(spread(term.back())) {}

  // The first occurrence in [p, end), or nullptr.
  const char* in(const char* p, const char* end) const {
    const size_t m = t_.size();
    if (static_cast<size_t>(end - p) < m) return nullptr;
    if (m == 1) return static_cast<const char*>(std::memchr(p, t_[0], static_cast<size_t>(end - p)));
    if constexpr (std::endian::native == std::endian::little) {
      // While both words lie inside the stretch.
      for (; static_cast<size_t>(end - p) >= m + 7; p += 8) {
        uint64_t a, b;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + m - 1, 8);
        const uint64_t x = (a ^ first_) | (b ^ last_);
        // A high bit for each byte of x that is 0: the lowest exact, those
        // above it perhaps not, so each is compared in full.
        for (uint64_t z = (x - kOnes) & ~x & kHighs; z != 0; z &= z - 1) {
          const char* at = p + std::countr_zero(z) / 8;
          if (std::memcmp(at, t_.data(), m) == 0) return at;
        }
      }
    }
    for (const char* last = end - m; p <= last; ++p)
      if (*p == t_[0] && std::memcmp(p, t_.data(), m) == 0) return p;
    return nullptr;
  }

 private:
  static constexpr uint64_t kOnes = 0x0101010101010101u;
  static constexpr uint64_t kHighs = 0x8080808080808080u;
  static uint64_t spread(char c) { return kOnes * static_cast<unsigned char>(c); }
  std::string_view t_;
  uint64_t first_, last_;
};

bool apart(uint32_t r) { return r != 0 && r <= kOffMask; }
size_t slotOf(uint32_t r) { return r >> kOffBits; }
size_t offOf(uint32_t r) { return r & kOffMask; }
}  // namespace

void TextBuffer::ChunkFree::operator()(char* p) const {
  if (mapped) unmapRegion(p, bytes);
  else delete[] p;
}

int64_t TextBuffer::storedBytes(size_t length, size_t unit) {
  if (length == 0) return 0;
  if (length >= kApart) return static_cast<int64_t>(length);
  return static_cast<int64_t>((length + lengthBytes(length) + unit - 1) / unit * unit);
}

TextBuffer::TextBuffer() : TextBuffer(Geometry{}) {}

TextBuffer::TextBuffer(Geometry g) {
  constexpr size_t kMostSlots = size_t{1} << kSlotBits;
  geometry_.slots = std::clamp<size_t>(g.slots, 1, kMostSlots);
  geometry_.exactSlots = std::clamp<size_t>(g.exactSlots, 1, geometry_.slots);
  geometry_.apartLines = std::min<size_t>(g.apartLines, kOffMask);
  geometry_.blockRecords = std::clamp<size_t>(g.blockRecords, 2, size_t{1} << 20);
  blockRecords_ = geometry_.blockRecords;
  chunks_.emplace_back();
  base_.push_back(nullptr);
}
TextBuffer::~TextBuffer() {
  reserveText(0);
  dropBlocks();
}

void TextBuffer::reserveText(int64_t bytes) {
  // The fillers stop before the pages they fill go.
  recordFiller_.reset();
  filler_.reset();
  unmapRegion(region_, regionLeft_);
  region_ = regionStart_ = nullptr;
  regionLeft_ = 0;
  fillLimit_ = 0;
  // A small text is better off with pages as it touches them.
  if (bytes < int64_t{8} << 20) return;
  // A chunk of pairs beyond the estimate, as the last one may be.
  const size_t want = static_cast<size_t>(bytes) + 2 * kChunkSize;
  region_ = regionStart_ = mapRegion(want);
  if (!region_) return;
  regionLeft_ = (want + kRegionGranule - 1) / kRegionGranule * kRegionGranule;
  try {
    filler_ = std::make_unique<PageFiller>(region_, regionLeft_);
  } catch (const std::bad_alloc&) {
  }
}

size_t TextBuffer::writtenInRegion() const {
  if (appendChunk_ == 0) return 0;
  const Chunk& c = *chunks_[appendChunk_];
  const char* at = c.data.get() + c.used;
  return at >= regionStart_ && at <= region_ ? static_cast<size_t>(at - regionStart_) : 0;
}

void TextBuffer::expectText(int64_t bytes, int32_t lines) {
  if (!filler_) return;
  fillLimit_ = writtenInRegion() + static_cast<size_t>(std::max<int64_t>(bytes, 0));
  fillAhead();
  // The records take a few megabytes at most: their pages at once, those
  // wholly inside the room reserve made, where the next blocks come from.
  recordFiller_.reset();
  if (lines <= 0 || roomLeft_ == 0) return;
  constexpr uintptr_t kPage = 4096;
  const size_t upTo = std::min(roomLeft_, static_cast<size_t>(lines));
  const uintptr_t from = (reinterpret_cast<uintptr_t>(roomNext_) + kPage - 1) & ~(kPage - 1);
  const uintptr_t to = reinterpret_cast<uintptr_t>(roomNext_ + upTo) & ~(kPage - 1);
  if (to <= from) return;
  try {
    recordFiller_ = std::make_unique<PageFiller>(reinterpret_cast<char*>(from), static_cast<size_t>(to - from));
    recordFiller_->fillUpTo(static_cast<size_t>(to - from));
  } catch (const std::bad_alloc&) {
  }
}

void TextBuffer::fillAhead() {
  filler_->fillUpTo(std::min(writtenInRegion() + kFillAhead, fillLimit_));
}

std::unique_ptr<TextBuffer::Chunk> TextBuffer::freshChunk(size_t slot) {
  auto c = std::make_unique<Chunk>();
  c->shift = slot >= geometry_.exactSlots ? 1 : 0;
  c->size = kChunkSize << c->shift;
  if (regionLeft_ >= c->size) {
    c->data = std::unique_ptr<char[], ChunkFree>(region_, ChunkFree{true, c->size});
    region_ += c->size;
    regionLeft_ -= c->size;
  } else {
    c->data.reset(new char[c->size]);
  }
  return c;
}

void TextBuffer::reset(int32_t maxLines) {
  // Emptying a journalled buffer is a change like any other.
  if (journal_ && stored() > 0) record(0, stored(), 0);
  maxLines_ = std::max<int32_t>(maxLines, 1);
  // The fillers stop before the chunks and records go.
  reserveText(0);
  dropBlocks();
  chunks_.clear();
  chunks_.shrink_to_fit();
  chunks_.emplace_back();
  base_.assign(1, nullptr);
  bigs_.clear();
  bigs_.shrink_to_fit();
  freeBigs_.clear();
  freeBigs_.shrink_to_fit();
  appendChunk_ = 0;
  live_ = 0;
  chunkHeld_ = 0;
  bigBytes_ = 0;
}

std::string_view TextBuffer::view(uint32_t r) const {
  if (r == 0) return {};
  const size_t slot = slotOf(r);
  if (slot == 0) {
    const BigLine& b = bigs_[r - 1];
    return {b.data.get(), b.size};
  }
  return readLine(base_[slot] + (offOf(r) << (slot >= geometry_.exactSlots ? 1 : 0)));
}

size_t TextBuffer::freeSlot() {
  for (size_t i = 1; i < chunks_.size(); ++i)
    if (!chunks_[i]) return i;
  if (chunks_.size() >= geometry_.slots) return 0;
  chunks_.emplace_back();
  base_.push_back(nullptr);
  return chunks_.size() - 1;
}

uint32_t TextBuffer::storeApart(std::string_view s) {
  // Past the numbers a record has for them, as if memory ran out: some
  // 16 GB of long lines, far beyond any budget.
  if (freeBigs_.empty() && bigs_.size() >= geometry_.apartLines) throw std::bad_alloc();
  BigLine b;
  b.data.reset(new char[s.size()]);
  std::memcpy(b.data.get(), s.data(), s.size());
  b.size = s.size();
  size_t k;
  if (!freeBigs_.empty()) {
    k = freeBigs_.back();
    freeBigs_.pop_back();
    bigs_[k] = std::move(b);
  } else {
    k = bigs_.size();
    bigs_.push_back(std::move(b));
  }
  live_ += static_cast<int64_t>(s.size());
  bigBytes_ += static_cast<int64_t>(s.size());
  return static_cast<uint32_t>(k + 1);
}

uint32_t TextBuffer::store(std::string_view s) {
  if (s.empty()) return 0;
  if (s.size() >= kApart) return storeApart(s);
  const auto needIn = [&](size_t slot) {
    return static_cast<size_t>(storedBytes(s.size(), size_t{1} << chunks_[slot]->shift));
  };
  if (appendChunk_ == 0 || chunks_[appendChunk_]->size - chunks_[appendChunk_]->used < needIn(appendChunk_)) {
    const size_t slot = freeSlot();
    // Every slot taken (some 6 GiB of short lines): the line is kept apart.
    if (slot == 0) return storeApart(s);
    // s may lie in the old append chunk: the new chunk is made before that
    // one could be freed.
    auto c = freshChunk(slot);
    base_[slot] = c->data.get();
    chunks_[slot] = std::move(c);
    const size_t old = appendChunk_;
    appendChunk_ = slot;
    if (old != 0 && chunks_[old]->live == 0) {
      chunkHeld_ -= static_cast<int64_t>(chunks_[old]->used);
      chunks_[old].reset();
      base_[old] = nullptr;
    }
  }
  Chunk& c = *chunks_[appendChunk_];
  const size_t off = c.used;
  const size_t need = needIn(appendChunk_);
  putLength(c.data.get() + off, s.size());
  std::memcpy(c.data.get() + off + lengthBytes(s.size()), s.data(), s.size());
  // A search reads the byte that keeps the next line at an even start.
  if (need > lengthBytes(s.size()) + s.size()) c.data[off + need - 1] = 0;
  c.used += need;
  c.live += static_cast<int64_t>(need);
  live_ += static_cast<int64_t>(need);
  chunkHeld_ += static_cast<int64_t>(need);
  // Each time the writing passes a step, the filler is asked for the pages
  // a little further on (the chunks of the room follow one another).
  if (filler_ && ((off ^ c.used) & ~(kFillStep - 1)) != 0) fillAhead();
  return static_cast<uint32_t>((appendChunk_ << kOffBits) | (off >> c.shift));
}

void TextBuffer::release(uint32_t r) {
  if (r == 0) return;
  if (apart(r)) {
    const uint32_t k = r - 1;
    live_ -= static_cast<int64_t>(bigs_[k].size);
    bigBytes_ -= static_cast<int64_t>(bigs_[k].size);
    bigs_[k] = BigLine{};
    freeBigs_.push_back(k);
    return;
  }
  const size_t k = slotOf(r);
  Chunk& c = *chunks_[k];
  const int64_t len = storedBytes(view(r).size(), size_t{1} << c.shift);
  c.live -= len;
  live_ -= len;
  if (c.live == 0 && k != appendChunk_) {
    chunkHeld_ -= static_cast<int64_t>(c.used);
    chunks_[k].reset();
    base_[k] = nullptr;
  }
}

void TextBuffer::maybeCompact() {
  const int64_t bound = kWasteSlack + live_ / 8;
  const int64_t waste = wasteBytes();
  if (waste <= bound) return;
  // The lines of the chunks that hold the most waste for what they still
  // hold move behind the last line written, and those chunks go. So a
  // round copies little (edits leave their waste close together), the text
  // is never held twice, and no key waits for a copy of all of it. A round
  // brings the waste down to half the bound; beyond the bound itself it
  // moves at most kMoveBudget bytes.
  struct Candidate {
    size_t slot;
    int64_t waste, live;
  };
  std::vector<Candidate> candidates;
  for (size_t k = 1; k < chunks_.size(); ++k) {
    if (!chunks_[k]) continue;
    const int64_t w = static_cast<int64_t>(chunks_[k]->used) - chunks_[k]->live;
    if (w > 0) candidates.push_back({k, w, chunks_[k]->live});
  }
  // The most waste per byte to move first.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.waste * (b.live + 1) > b.waste * (a.live + 1);
  });
  // By the top bits of a record: its chunk's slot, or beyond every slot for
  // a line kept apart; 0 (no line) is slot 0, never a victim. One look-up a
  // record, so that the pass over all of them stays short.
  std::vector<uint8_t> victim(size_t{1} << kSlotBits, 0);
  int64_t freed = 0, moving = 0;
  for (const Candidate& c : candidates) {
    if (freed >= waste - bound / 2) break;
    if (freed >= waste - bound && moving + c.live > kMoveBudget) break;
    victim[c.slot] = 1;
    freed += c.waste;
    moving += c.live;
  }
  // The chunk written to may go too: the moved lines then start a new one.
  if (victim[appendChunk_]) appendChunk_ = 0;
  const auto drop = [&](size_t k) {
    chunkHeld_ -= static_cast<int64_t>(chunks_[k]->used);
    chunks_[k].reset();
    base_[k] = nullptr;
  };
  try {
    for (const Block& b : blocks_) {
      for (uint32_t& r : std::span(b.recs, b.count)) {
        if (!victim[r >> kOffBits]) continue;
        const size_t k = slotOf(r);
        const uint32_t moved = store(view(r));
        // The chunk goes with its last line; a new chunk may take its slot.
        release(r);
        r = moved;
        if (!chunks_[k]) victim[k] = 0;
      }
    }
  } catch (const std::bad_alloc&) {
    // Out of memory: the lines moved so far stay moved, the rest in place.
    return;
  }
  // A chunk that held no line at all when chosen.
  for (size_t k = 1; k < chunks_.size(); ++k)
    if (victim[k] && chunks_[k] && chunks_[k]->live == 0 && k != appendChunk_) drop(k);
}

size_t TextBuffer::blockOf(size_t k) const {
  const size_t h = hint_;
  if (h < blocks_.size()) {
    if (k - blocks_[h].start < blocks_[h].count) return h;
    if (h + 1 < blocks_.size() && k - blocks_[h + 1].start < blocks_[h + 1].count) return hint_ = h + 1;
  }
  const auto it = std::upper_bound(blocks_.begin(), blocks_.end(), k,
                                   [](size_t v, const Block& b) { return v < b.start; });
  return hint_ = static_cast<size_t>(it - blocks_.begin()) - 1;
}

uint32_t* TextBuffer::newBlock() {
  if (!spareBlocks_.empty()) {
    uint32_t* p = spareBlocks_.back();
    spareBlocks_.pop_back();
    return p;
  }
  if (roomLeft_ >= blockRecords_) {
    uint32_t* p = roomNext_;
    roomNext_ += blockRecords_;
    roomLeft_ -= blockRecords_;
    return p;
  }
  return new uint32_t[blockRecords_];
}

void TextBuffer::freeBlock(uint32_t* recs) {
  forgetHint();
  // A few kept for the next split; those of a room stay with it anyway.
  constexpr size_t kSpare = 16;
  const bool room = inRoom(recs);
  if (room || spareBlocks_.size() < kSpare) {
    try {
      spareBlocks_.push_back(recs);
      return;
    } catch (const std::bad_alloc&) {
      // One of a room is then simply not used again.
    }
  }
  if (!room) delete[] recs;
}

bool TextBuffer::inRoom(const uint32_t* recs) const {
  return std::any_of(rooms_.begin(), rooms_.end(), [&](const Room& r) {
    return recs >= r.base && recs < r.base + r.bytes / sizeof(uint32_t);
  });
}

void TextBuffer::dropBlocks() {
  for (const Block& b : blocks_) spareBlocks_.push_back(b.recs);
  blocks_.clear();
  blocks_.shrink_to_fit();
  for (uint32_t* p : spareBlocks_)
    if (!inRoom(p)) delete[] p;
  spareBlocks_.clear();
  spareBlocks_.shrink_to_fit();
  for (const Room& r : rooms_) unmapRegion(reinterpret_cast<char*>(r.base), r.bytes);
  rooms_.clear();
  roomNext_ = nullptr;
  roomLeft_ = 0;
  hint_ = 0;
  forgetHint();
}

void TextBuffer::appendBlock(uint32_t r) {
  // The block is taken before the list grows, so that a failure leaves both as they were.
  uint32_t* recs = newBlock();
  try {
    blocks_.push_back({recs, 1, static_cast<uint32_t>(stored())});
  } catch (...) {
    freeBlock(recs);
    throw;
  }
  recs[0] = r;
}

void TextBuffer::renumber(size_t from) {
  forgetHint();
  uint32_t at = from == 0 ? 0 : blocks_[from - 1].start + blocks_[from - 1].count;
  for (size_t b = from; b < blocks_.size(); ++b) {
    blocks_[b].start = at;
    at += blocks_[b].count;
  }
}

void TextBuffer::splitBlock(size_t b, size_t at) {
  forgetHint();
  uint32_t* recs = newBlock();
  const Block old = blocks_[b];
  try {
    blocks_.insert(blocks_.begin() + static_cast<long>(b) + 1,
                   Block{recs, static_cast<uint32_t>(old.count - at), static_cast<uint32_t>(old.start + at)});
  } catch (...) {
    freeBlock(recs);
    throw;
  }
  std::memcpy(recs, old.recs + at, (old.count - at) * sizeof(uint32_t));
  blocks_[b].count = static_cast<uint32_t>(at);
}

void TextBuffer::mergeSmall(size_t b) {
  // A block under a quarter full goes into a neighbour that stays at most
  // three quarters full, so that deleting lines leaves no trail of nearly
  // empty blocks and the next insert there does not split at once.
  if (b >= blocks_.size() || blocks_[b].count * size_t{4} >= blockRecords_) return;
  const size_t most = blockRecords_ * 3 / 4;
  size_t into;
  if (b > 0 && blocks_[b - 1].count + blocks_[b].count <= most) into = b - 1;
  else if (b + 1 < blocks_.size() && blocks_[b + 1].count + blocks_[b].count <= most) into = b + 1;
  else return;
  const size_t first = std::min(b, into), second = first + 1;
  Block& a = blocks_[first];
  const Block& c = blocks_[second];
  std::memcpy(a.recs + a.count, c.recs, c.count * sizeof(uint32_t));
  a.count += c.count;
  freeBlock(c.recs);
  blocks_.erase(blocks_.begin() + static_cast<long>(second));
}

void TextBuffer::insertAt(size_t k, size_t count) {
  if (count == 0) return;
  if (k >= stored()) {
    growTo(stored() + count);
    return;
  }
  size_t b = blockOf(k);
  if (blocks_[b].count + count > blockRecords_) {
    if (count <= blockRecords_ / 2) {
      // Halves, each with room for the new records.
      splitBlock(b, blocks_[b].count / 2);
      if (k - blocks_[b].start > blocks_[b].count) ++b;
    } else {
      // Many records: the block ends at k, blocks of empty records follow,
      // then its rest. All blocks are taken before the list changes.
      const size_t o = k - blocks_[b].start;
      const size_t n = (count + blockRecords_ - 1) / blockRecords_;
      std::vector<Block> fresh;
      fresh.reserve(n);
      try {
        for (size_t i = 0; i < n; ++i) {
          const size_t c = std::min(blockRecords_, count - i * blockRecords_);
          uint32_t* recs = newBlock();
          fresh.push_back({recs, static_cast<uint32_t>(c), 0});
          std::fill(recs, recs + c, 0u);
        }
        blocks_.reserve(blocks_.size() + n + 1);
        if (o > 0) splitBlock(b++, o);
      } catch (...) {
        for (const Block& f : fresh) freeBlock(f.recs);
        throw;
      }
      blocks_.insert(blocks_.begin() + static_cast<long>(b), fresh.begin(), fresh.end());
      renumber(b);
      return;
    }
  }
  Block& bl = blocks_[b];
  const size_t o = k - bl.start;
  std::memmove(bl.recs + o + count, bl.recs + o, (bl.count - o) * sizeof(uint32_t));
  std::fill(bl.recs + o, bl.recs + o + count, 0u);
  bl.count += static_cast<uint32_t>(count);
  for (size_t i = b + 1; i < blocks_.size(); ++i) blocks_[i].start += static_cast<uint32_t>(count);
  forgetHint();
}

void TextBuffer::eraseAt(size_t k, size_t count) {
  count = std::min(count, stored() - std::min(k, stored()));
  if (count == 0) return;
  const size_t first = blockOf(k);
  // The lines go first, then their records.
  for (size_t b = first, o = k - blocks_[first].start, left = count; left > 0; ++b, o = 0) {
    const size_t n = std::min(left, blocks_[b].count - o);
    for (size_t i = 0; i < n; ++i) release(blocks_[b].recs[o + i]);
    left -= n;
  }
  size_t b = first, left = count;
  const size_t o = k - blocks_[b].start;
  forgetHint();
  if (o > 0) {
    Block& bl = blocks_[b];
    const size_t n = std::min(left, bl.count - o);
    std::memmove(bl.recs + o, bl.recs + o + n, (bl.count - o - n) * sizeof(uint32_t));
    bl.count -= static_cast<uint32_t>(n);
    left -= n;
    ++b;
  }
  size_t whole = b;
  while (left > 0 && left >= blocks_[whole].count) {
    left -= blocks_[whole].count;
    freeBlock(blocks_[whole].recs);
    ++whole;
  }
  blocks_.erase(blocks_.begin() + static_cast<long>(b), blocks_.begin() + static_cast<long>(whole));
  if (left > 0) {
    Block& bl = blocks_[b];
    std::memmove(bl.recs, bl.recs + left, (bl.count - left) * sizeof(uint32_t));
    bl.count -= static_cast<uint32_t>(left);
  }
  // What is left around the cut may be small now.
  if (b < blocks_.size()) mergeSmall(b);
  if (o > 0) mergeSmall(first);
  renumber(first);
}

void TextBuffer::growTo(size_t n) {
  size_t have = stored();
  if (n <= have) return;
  if (!blocks_.empty()) {
    Block& last = blocks_.back();
    const size_t c = std::min(n - have, blockRecords_ - last.count);
    std::fill(last.recs + last.count, last.recs + last.count + c, 0u);
    last.count += static_cast<uint32_t>(c);
    have += c;
  }
  while (have < n) {
    const size_t c = std::min(n - have, blockRecords_);
    appendBlock(0);
    Block& last = blocks_.back();
    std::fill(last.recs, last.recs + c, 0u);
    last.count = static_cast<uint32_t>(c);
    have += c;
  }
}

LineView TextBuffer::line(int32_t n) const {
  // A line of the block last read is there without a look at the others
  // (the hint never holds more records than its block has).
  const size_t k = static_cast<size_t>(n) - 1;
  if (k - hintStart_ >= hintCount_ && (n < 1 || k >= stored())) return {};
  const uint32_t r = rec(k);
  // A line in a chunk, read here: the save and the painter ask for every line.
  if (const size_t slot = slotOf(r); slot != 0)
    return readLine(base_[slot] + (offOf(r) << (slot >= geometry_.exactSlots ? 1 : 0)));
  return view(r);
}

TextBuffer::Place TextBuffer::find(int32_t n, size_t from, std::string_view term, int32_t last) const {
  const size_t m = term.size();
  const size_t end = std::min(static_cast<size_t>(std::max(last, 0)), stored());
  if (m == 0 || n < 1 || static_cast<size_t>(n) > end) return {};
  const Finder finder(term);
  // The records of the block read last, at hand without a look-up.
  const uint32_t* recs = nullptr;
  size_t lo = 0, count = 0;
  const auto rec = [&](size_t k) {
    if (k - lo >= count) {
      const Block& b = blocks_[blockOf(k)];
      recs = b.recs;
      lo = b.start;
      count = b.count;
    }
    return recs[k - lo];
  };
  const auto inLine = [&](size_t k, size_t start) -> Place {
    const std::string_view line = view(rec(k));
    if (start >= line.size()) return {};
    const char* at = finder.in(line.data() + start, line.data() + line.size());
    if (!at) return {};
    return {static_cast<int32_t>(k + 1), static_cast<size_t>(at - line.data())};
  };
  size_t k = static_cast<size_t>(n - 1);
  if (const Place p = inLine(k, from); p.line != 0) return p;
  // Then stretches of lines that lie one behind the other in a chunk, each
  // further on than the one before: their bytes are searched at once, the
  // lengths and any other bytes between the lines with them, and a hit
  // counts only inside the line it falls in. The first stretches are short,
  // for a match close by, as replacing all finds them.
  size_t reach = 1024;
  for (++k; k < end;) {
    const uint32_t r = rec(k);
    if (r == 0 || apart(r)) {
      if (const Place p = inLine(k, 0); p.line != 0) return p;
      ++k;
      continue;
    }
    // Offsets in bytes; in a chunk of pairs they count pairs.
    const size_t slot = slotOf(r);
    const size_t shift = slot >= geometry_.exactSlots ? 1 : 0;
    const auto byteOff = [shift](uint32_t q) { return offOf(q) << shift; };
    const size_t first = byteOff(r);
    size_t j = k + 1, lastOff = first;  // j: one past the stretch
    for (; j < end; ++j) {
      const uint32_t q = rec(j);
      if (q == 0) continue;
      if (apart(q) || slotOf(q) != slot || byteOff(q) <= lastOff || byteOff(q) - first > reach) break;
      lastOff = byteOff(q);
    }
    const char* base = base_[slot];
    const std::string_view tail = readLine(base + lastOff);
    const char* stretchEnd = tail.data() + tail.size();
    size_t w = k;  // the last line of the stretch that begins before the hit
    for (const char* at = finder.in(base + first, stretchEnd); at; at = finder.in(at + 1, stretchEnd)) {
      const size_t off = static_cast<size_t>(at - base);
      for (size_t i = w + 1; i < j; ++i) {
        const uint32_t q = rec(i);
        if (q == 0) continue;
        if (byteOff(q) > off) break;
        w = i;
      }
      const std::string_view line = readLine(base + byteOff(rec(w)));
      const size_t start = static_cast<size_t>(line.data() - base);
      if (off >= start && off + m <= start + line.size()) return {static_cast<int32_t>(w + 1), off - start};
    }
    k = j;
    reach = std::min(reach * 2, kChunkSize);
  }
  return {};
}

void TextBuffer::storeLine(int32_t n, std::string_view s) {
  if (n < 1 || n > capacity()) return;
  size_t i = static_cast<size_t>(n - 1);
  if (i >= stored()) {
    if (s.empty()) return;
    if (journal_) record(stored(), 0, i - stored() + 1);
    // A line behind the text, as loading stores them: it becomes the last
    // one, so nothing after it needs trimming.
    const uint32_t r = store(s);
    growTo(i);
    appendRecord(r);
    return;
  }
  if (journal_) record(i, 1, 1);
  // Store first: s may be a view of the line it replaces.
  const uint32_t r = store(s);
  release(rec(i));
  rec(i) = r;
  trimTail();
  maybeCompact();
}

void TextBuffer::insertLine(int32_t n, std::string_view s, int32_t lineCount) {
  if (n < 1 || n > capacity()) return;
  size_t i = static_cast<size_t>(n - 1);
  // Only the lines up to lineCount move; the element after them is overwritten.
  size_t moving = static_cast<size_t>(std::clamp<int32_t>(lineCount, 0, capacity() - 1));
  if (journal_) {
    if (i < moving) {
      if (moving < stored()) record(moving, 1, 0);
      record(i, 0, 1);
    } else {
      record(i, 1, 1);
    }
  }
  const uint32_t r = store(s);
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

void TextBuffer::insertLines(int32_t n, LineList lines, int32_t lineCount) {
  const size_t count = lines.count();
  if (count == 0 || n < 1 || n > capacity()) return;
  const size_t i = static_cast<size_t>(n - 1);
  const size_t moving = static_cast<size_t>(std::clamp<int32_t>(lineCount, 0, capacity() - 1));
  if (i >= moving || moving + count > static_cast<size_t>(capacity())) {
    // Behind the text, or pushing lines out of the capacity: line by line.
    size_t offset = 0;
    for (size_t k = 0; k < count; ++k) {
      insertLine(n + static_cast<int32_t>(k), std::string_view(lines.chars).substr(offset, lines.lengths[k]),
                 lineCount + static_cast<int32_t>(k));
      offset += lines.lengths[k];
    }
    return;
  }
  // Each of the single insertions would overwrite the element after the
  // growing text: together those are the count elements after lineCount.
  if (moving < stored()) {
    const size_t over = std::min(count, stored() - moving);
    if (journal_) record(moving, over, 0);
    eraseAt(moving, over);
  }
  applySplice(i, 0, lines);
  if (journal_) {
    // The lines are in the text now; the splice needs only their number.
    Splice sp;
    sp.at = i;
    sp.insertedCount = count;
    journal_->push_back(std::move(sp));
  }
}

void TextBuffer::deleteLines(int32_t n, int32_t count, int32_t lineCount) {
  if (n < 1 || count <= 0) return;
  size_t first = static_cast<size_t>(n - 1);
  size_t end = std::max(static_cast<size_t>(std::max<int32_t>(lineCount, 0)), first + count);
  end = std::min(end, stored());
  if (first >= end) return;
  size_t last = std::min(first + static_cast<size_t>(count), end);
  const bool linesAfterEnd = end < stored();
  if (journal_) {
    record(first, last - first, 0);
    if (linesAfterEnd) record(end - (last - first), 0, last - first);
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
  uint32_t& r = rec(static_cast<size_t>(n - 1));
  std::string_view cur = view(r);
  if (length >= cur.size()) return;
  if (journal_) {
    record(static_cast<size_t>(n - 1), 1, 1);
    std::vector<Splice>* j = journal_;
    journal_ = nullptr;
    keepFront(n, length);
    journal_ = j;
    return;
  }
  // A line in a chunk of pairs may have to start one byte on: it is written anew.
  if (length == 0 || apart(r) || chunks_[slotOf(r)]->shift != 0) {
    setLine(n, cur.substr(0, length));
    return;
  }
  // The front stays where it is, its new length just before it; the cut
  // tail (and a length byte no longer needed) becomes waste.
  const size_t slot = slotOf(r);
  const size_t off = offOf(r) + lengthBytes(cur.size()) - lengthBytes(length);
  putLength(base_[slot] + off, length);
  const int64_t cut = storedBytes(cur.size()) - storedBytes(length);
  chunks_[slot]->live -= cut;
  live_ -= cut;
  r = static_cast<uint32_t>((slot << kOffBits) | off);
  maybeCompact();
}

void TextBuffer::dropFront(int32_t n, size_t count) {
  if (n < 1 || static_cast<size_t>(n) > stored() || count == 0) return;
  uint32_t& r = rec(static_cast<size_t>(n - 1));
  std::string_view cur = view(r);
  count = std::min(count, cur.size());
  if (journal_) {
    record(static_cast<size_t>(n - 1), 1, 1);
    std::vector<Splice>* j = journal_;
    journal_ = nullptr;
    dropFront(n, count);
    journal_ = j;
    return;
  }
  if (count == cur.size() || apart(r) || chunks_[slotOf(r)]->shift != 0) {
    setLine(n, cur.substr(count));
    return;
  }
  // The rest stays where it is; its new length goes over the dropped front.
  const size_t rest = cur.size() - count;
  const size_t slot = slotOf(r);
  const size_t off = offOf(r) + lengthBytes(cur.size()) + count - lengthBytes(rest);
  putLength(base_[slot] + off, rest);
  const int64_t cut = storedBytes(cur.size()) - storedBytes(rest);
  chunks_[slot]->live -= cut;
  live_ -= cut;
  r = static_cast<uint32_t>((slot << kOffBits) | off);
  maybeCompact();
}

void TextBuffer::record(size_t at, size_t removed, size_t inserted) {
  // A change right behind the last one and of its kind (lines replaced one
  // for one, or lines inserted) extends it: a command that goes through a
  // block line by line leaves one entry, not one per line.
  Splice* sp = nullptr;
  if (!journal_->empty()) {
    Splice& last = journal_->back();
    const bool replacing = removed == inserted && last.removedCount == last.insertedCount;
    const bool inserting = removed == 0 && last.removedCount == 0;
    if ((replacing || inserting) && at == last.at + last.insertedCount) sp = &last;
  }
  if (!sp) {
    journal_->emplace_back();
    sp = &journal_->back();
    sp->at = at;
  }
  appendLines(at, removed, sp->held);
  sp->removedCount += removed;
  sp->insertedCount += inserted;
}

void TextBuffer::appendLines(size_t at, size_t count, LineList& to) const {
  for (size_t k = at; k < at + count; ++k) to.add(k < stored() ? view(rec(k)) : std::string_view());
}

void TextBuffer::exchange(Splice& sp, size_t present) {
  LineList now;
  appendLines(sp.at, present, now);
  applySplice(sp.at, present, sp.held);
  sp.held = std::move(now);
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
  // Blocks enough for the lines, filled as a load fills them; a room only
  // for a big text, beside what the blocks in use and the spare ones hold.
  const size_t want = static_cast<size_t>(std::clamp<int32_t>(lines, 0, capacity()));
  const size_t have = blocks_.size() * blockRecords_ + spareBlocks_.size() * blockRecords_ + roomLeft_;
  if (want <= have || want - have < (size_t{1} << 16)) return;
  const size_t bytes = ((want - have) * sizeof(uint32_t) + kRegionGranule - 1) / kRegionGranule * kRegionGranule;
  const size_t records = bytes / sizeof(uint32_t) / blockRecords_ * blockRecords_;
  char* p = mapRegion(bytes);
  // Without the room the lines still go in, their blocks taken one by one.
  if (!p) return;
  try {
    rooms_.push_back({reinterpret_cast<uint32_t*>(p), bytes});
  } catch (const std::bad_alloc&) {
    unmapRegion(p, bytes);
    return;
  }
  // What the older room still has goes on as spare blocks.
  try {
    for (; roomLeft_ >= blockRecords_; roomLeft_ -= blockRecords_, roomNext_ += blockRecords_)
      spareBlocks_.push_back(roomNext_);
  } catch (const std::bad_alloc&) {
  }
  roomNext_ = reinterpret_cast<uint32_t*>(p);
  roomLeft_ = records;
}

void TextBuffer::trimTail() {
  forgetHint();
  while (!blocks_.empty()) {
    Block& last = blocks_.back();
    while (last.count > 0 && last.recs[last.count - 1] == 0) --last.count;
    if (last.count > 0) break;
    freeBlock(last.recs);
    blocks_.pop_back();
  }
}

}  // namespace orv

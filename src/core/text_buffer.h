// The document as numbered lines (1-based). Lines carry no terminator and no
// left-margin blanks. Capacity is fixed at start-up; storage grows with the
// text, and every line beyond what is stored reads as empty. Only this file
// knows how lines are kept.
//
// The characters of all lines live in large chunks, each line behind a byte
// or two that give its length; a line is one 4-byte record (which chunk,
// where in it). The records lie in blocks of a few thousand, each knowing
// the number of its first line, so that a line put in or taken out anywhere
// moves the records of one block only. A changed line is written behind
// the last one and its old bytes count as waste until the chunks are
// compacted, which happens when the waste passes a bound: the lines of the
// chunks with the most waste move behind the last line written and those
// chunks go. Nothing is allocated per line but for the rare very long
// ones, so a 100 MB document costs little more than its bytes.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class PageFiller;

// A line as the buffer hands it out: a view of its characters, valid until
// the next change of the buffer, that turns into a std::string where one is
// asked for (a copy, which then no longer depends on the buffer).
class LineView : public std::string_view {
 public:
  using std::string_view::string_view;
  LineView(std::string_view v) : std::string_view(v) {}
  operator std::string() const { return std::string(data(), size()); }
  std::string str() const { return std::string(data(), size()); }
};

// Joining lines into new text reads as it did with strings.
inline std::string operator+(const LineView& a, std::string_view b) { return a.str().append(b); }
inline std::string operator+(const LineView& a, const char* b) { return a.str().append(b); }
inline std::string operator+(std::string a, const LineView& b) { return a.append(b); }
inline std::string operator+(const char* a, const LineView& b) { return std::string(a).append(b); }
inline std::string operator+(const LineView& a, const LineView& b) { return a.str().append(b); }

// Lines copied out of the buffer into one string, for the undo history.
struct LineList {
  std::string chars;
  std::vector<uint32_t> lengths;
  size_t count() const { return lengths.size(); }
  void add(std::string_view line) {
    chars.append(line);
    lengths.push_back(static_cast<uint32_t>(line.size()));
  }
  size_t bytes() const { return chars.capacity() + lengths.capacity() * sizeof(uint32_t); }
};

// One change of the buffer, seen as an infinite sequence of lines (those
// beyond the stored text empty): at index at (0 = line 1), removedCount
// lines gave way to insertedCount lines. Every operation of the buffer is
// one or two of these, so a list of them replayed backwards or forwards is
// undo and redo. A splice holds only the side the text does not: the lines
// removed while the change is in force, the lines inserted while it is
// undone; the other side is in the text, so the history keeps each line
// once.
struct Splice {
  size_t at = 0;
  size_t removedCount = 0;
  size_t insertedCount = 0;
  LineList held;
};

class TextBuffer {
 public:
  // The record every line up to the last stored one has.
  static constexpr int64_t kRecordBytes = 4;
  // At most what a stored line costs beyond its characters (record and
  // length); estimates of growth charge this much per line.
  static constexpr int64_t kLineOverhead = 8;
  // What a line of length characters takes in the chunks, its record aside,
  // where lines start at multiples of unit bytes.
  static int64_t storedBytes(size_t length, size_t unit = 1);
  // How lines are kept, for the quick way of setLine. A record: the slot of
  // a chunk (12 bits) and the offset in it (20 bits); slot 0 with an offset
  // is the number of a line kept apart, 0 itself no line. The low slots
  // hold 1 MiB chunks addressed by the byte; the high ones 2 MiB chunks
  // addressed by the pair of bytes, their lines starting at even bytes, so
  // that some 6 GiB of lines fit 4-byte records and a text past 2 GiB costs
  // half a byte more a line there, not an allocation each. At the offset
  // one length byte (lines under 128) or two precede the characters.
  static constexpr size_t kChunkSize = size_t{1} << 20;
  static constexpr uint32_t kOffBits = 20;
  static constexpr uint32_t kSlotBits = 12;
  // Where the slots change from bytes to pairs, how many there are, how
  // many lines may be kept apart, how many records a block holds (at least
  // 2): tests shrink them to reach the ends without gigabytes of text.
  struct Geometry {
    size_t exactSlots = size_t{1} << 11;
    size_t slots = size_t{1} << kSlotBits;
    size_t apartLines = (size_t{1} << kOffBits) - 1;
    size_t blockRecords = size_t{1} << 12;
  };
  static constexpr size_t kFillStep = size_t{512} << 10;


  TextBuffer();
  explicit TextBuffer(Geometry g);
  ~TextBuffer();
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  // Empties the buffer and fixes the capacity (maxLines + 20 elements); a
  // journal set stays set.
  void reset(int32_t maxLines);

  int32_t maxLines() const { return maxLines_; }
  int32_t capacity() const { return maxLines_ + 20; }

  // The lines hold UTF-8 sequences kept as bytes (a file with characters
  // that have no CP437 form): a line is never broken inside one.
  bool utf8Sequences = false;

  // Line n; empty for any n beyond the stored text or outside 1..capacity.
  // The view is valid until the next change of the buffer.
  LineView line(int32_t n) const;
  std::string lineCopy(int32_t n) const { return std::string(line(n)); }
  // Stores s as line n (ignored outside 1..capacity). s may be a view into
  // this buffer.
  void setLine(int32_t n, std::string_view s) {
    // The quick way, for what loading does a million times: a short line
    // right behind the last stored one, with room for it in the chunk
    // being written.
    if (!journal_ && appendChunk_ != 0 && static_cast<size_t>(n) == stored() + 1 && n <= capacity() &&
        !s.empty() && s.size() < 128) {
      Chunk& c = *chunks_[appendChunk_];
      const size_t off = c.used;
      if (c.size - off > s.size()) {
        char* p = c.data.get() + off;
        p[0] = static_cast<char>(s.size());
        std::memcpy(p + 1, s.data(), s.size());
        const size_t mask = (size_t{1} << c.shift) - 1;
        const size_t need = (s.size() + 1 + mask) & ~mask;
        if (need > s.size() + 1) p[need - 1] = 0;  // a search reads it
        c.used += need;
        c.live += static_cast<int64_t>(need);
        live_ += static_cast<int64_t>(need);
        chunkHeld_ += static_cast<int64_t>(need);
        appendRecord(static_cast<uint32_t>((appendChunk_ << kOffBits) | (off >> c.shift)));
        if (filler_ && ((off ^ c.used) & ~(kFillStep - 1)) != 0) fillAhead();
        return;
      }
    }
    storeLine(n, s);
  }
  int32_t length(int32_t n) const { return static_cast<int32_t>(line(n).size()); }

  // The buffer keeps no line count: the operations that move lines are
  // told the number of the text's last line (lineCount), which the
  // document keeps.
  // Lines n..lineCount move one up (into n+1..lineCount+1); s goes to n.
  void insertLine(int32_t n, std::string_view s, int32_t lineCount);
  // The lines go to n, n+1, ...: as one insertLine after another with
  // lineCount one more after each, but a single change (one journal entry
  // for a whole block).
  void insertLines(int32_t n, LineList lines, int32_t lineCount);
  // Removes count lines from n; later lines up to lineCount move down and
  // the freed elements at the end become empty.
  void deleteLines(int32_t n, int32_t count, int32_t lineCount);

  // Line n cut to its first length characters, or without its first count
  // characters (empty when it has no more), in place.
  void keepFront(int32_t n, size_t length);
  void dropFront(int32_t n, size_t count);

  // Makes room for the records of about lines stored lines at once, so
  // that loading a big file takes their pages in one piece that expectText
  // can fill ahead; only a hint.
  void reserve(int32_t lines);
  // Room for about bytes more characters, taken from the host at once;
  // only a hint, and none for a small text. 0 gives back what is left of
  // the room (a load does so when done).
  void reserveText(int64_t bytes);
  // About bytes more characters in about lines more lines are coming into
  // that room now: its pages are filled in a little ahead of the writing,
  // and those of the lines' records (as far as reserve made room for them)
  // at once, on threads of their own, so that a big file is not slowed down
  // by a page fault every 4 KB. An estimate a little short costs little;
  // one too long, memory that no line uses until the room is given back.
  void expectText(int64_t bytes, int32_t lines = 0);

  // While a journal is set, every change is appended to it as splices.
  void setJournal(std::vector<Splice>* journal) { journal_ = journal; }
  std::vector<Splice>* journal() const { return journal_; }
  // Takes a splice back, or puts it in force again (not journalled): the
  // lines it holds go into the text, and the lines they replace into it.
  // Splices are undone newest first and redone oldest first.
  void undoSplice(Splice& sp) { exchange(sp, sp.insertedCount); }
  void redoSplice(Splice& sp) { exchange(sp, sp.removedCount); }

  // Number of the last line that is not empty (0 for none).
  int32_t lastTextLine() const { return static_cast<int32_t>(stored()); }

  // Where a term was found: a line and the index in it; line 0 for nowhere.
  struct Place {
    int32_t line = 0;
    size_t index = 0;
  };
  // The first occurrence of term from index from of line n on, exact and
  // within lines, up to line last. The chunks' bytes are searched a stretch
  // of lines at a time, not line by line.
  Place find(int32_t n, size_t from, std::string_view term, int32_t last) const;

  // Bytes the text uses: characters and lengths of the lines plus the
  // record of every stored line. Waste left by edits is bounded by
  // compaction and not charged.
  int64_t bytesUsed() const { return live_ + kRecordBytes * static_cast<int64_t>(stored()); }
  // What bytesUsed counts of the lines themselves: characters and lengths.
  int64_t lineBytes() const { return live_; }
  // Bytes of the chunks that no line uses any more (for tests).
  int64_t wasteBytes() const { return chunkHeld_ - (live_ - bigBytes_); }
  // Bytes the text would use with every line up to lineCount stored: never
  // less than bytesUsed, so a growth that fits this fits the real store.
  int64_t bytesAtMost(int32_t lineCount) const {
    return live_ + kRecordBytes * static_cast<int64_t>(std::max(stored(), static_cast<size_t>(std::max(lineCount, 0))));
  }

 private:
  // A chunk's bytes come from new[], or are a piece of the room reserveText
  // took, which goes back to the host by itself.
  struct ChunkFree {
    bool mapped;  // false where value-initialised, as unique_ptr does
    size_t bytes;
    void operator()(char* p) const;
  };
  struct Chunk {
    std::unique_ptr<char[], ChunkFree> data;
    size_t size = kChunkSize;
    uint32_t shift = 0;  // 1 where the offsets count pairs of bytes
    size_t used = 0;     // always a multiple of 1 << shift
    int64_t live = 0;    // with the bytes that keep lines at even starts
  };
  struct BigLine {
    std::unique_ptr<char[]> data;
    size_t size = 0;
  };
  // The records (line 1 first) in blocks of at most blockRecords_; no
  // block is empty. start is the index of a block's first record.
  struct Block {
    uint32_t* recs;
    uint32_t count;
    uint32_t start;
  };
  std::vector<Block> blocks_;
  // The block last looked up, and its records at hand; forgotten by every
  // change of the blocks.
  mutable size_t hint_ = 0;
  mutable uint32_t* hintRecs_ = nullptr;
  mutable size_t hintStart_ = 0;
  mutable size_t hintCount_ = 0;
  size_t blockRecords_;
  std::vector<uint32_t*> spareBlocks_;  // freed blocks, taken again first
  // Room that reserve took for blocks, which go to the host with it.
  struct Room {
    uint32_t* base;
    size_t bytes;
  };
  std::vector<Room> rooms_;
  uint32_t* roomNext_ = nullptr;  // the next block of the newest room
  size_t roomLeft_ = 0;           // records left in it
  std::vector<std::unique_ptr<Chunk>> chunks_;  // by slot; slot 0 is never used
  std::vector<char*> base_;                     // the bytes of each slot's chunk
  std::vector<BigLine> bigs_;                   // lines too long for a chunk (record k + 1)
  std::vector<uint32_t> freeBigs_;
  size_t appendChunk_ = 0;      // slot written to; 0 for none
  int32_t maxLines_ = 0;
  Geometry geometry_;
  int64_t live_ = 0;            // bytes of all stored lines, lengths included
  int64_t chunkHeld_ = 0;       // bytes written into chunks still held
  int64_t bigBytes_ = 0;        // bytes of the lines kept apart
  std::vector<Splice>* journal_ = nullptr;
  char* region_ = nullptr;      // the rest of the room reserveText took
  size_t regionLeft_ = 0;
  char* regionStart_ = nullptr;
  std::unique_ptr<PageFiller> filler_;  // fills the room's pages ahead of the writing
  std::unique_ptr<PageFiller> recordFiller_;  // and those of the records to come
  size_t fillLimit_ = 0;                // and no further than this into the room

  size_t stored() const { return blocks_.empty() ? 0 : size_t{blocks_.back().start} + blocks_.back().count; }
  // The block that holds record k (k < stored()): the one last looked up
  // or the next, as reading on through the text asks, else found by its start.
  size_t blockOf(size_t k) const;
  void forgetHint() const { hintCount_ = 0; }
  uint32_t& rec(size_t k) const {
    if (k - hintStart_ >= hintCount_) {
      const Block& b = blocks_[blockOf(k)];
      hintRecs_ = b.recs;
      hintStart_ = b.start;
      hintCount_ = b.count;
    }
    return hintRecs_[k - hintStart_];
  }
  // r behind the last record, as loading adds them.
  void appendRecord(uint32_t r) {
    // The hint keeps the count it had: it knows fewer records, not wrong ones.
    if (!blocks_.empty() && blocks_.back().count < blockRecords_) {
      Block& b = blocks_.back();
      b.recs[b.count++] = r;
      return;
    }
    appendBlock(r);
  }
  void appendBlock(uint32_t r);
  uint32_t* newBlock();                 // blockRecords_ records, not cleared
  void freeBlock(uint32_t* recs);
  bool inRoom(const uint32_t* recs) const;
  void dropBlocks();
  void renumber(size_t from);           // the starts of blocks from on
  void splitBlock(size_t b, size_t at);  // records at.. of b go to a block after it
  void mergeSmall(size_t b);            // b joins a neighbour when both fit one
  std::string_view view(uint32_t r) const;
  void storeLine(int32_t n, std::string_view s);  // setLine's way for every case
  std::unique_ptr<Chunk> freshChunk(size_t slot);
  size_t writtenInRegion() const;      // how far into the room the text goes
  void fillAhead();  // from the reserved room while it lasts
  uint32_t store(std::string_view s);  // writes s, returns its record
  uint32_t storeApart(std::string_view s);
  void release(uint32_t r);            // the bytes of r become waste
  size_t freeSlot();
  void maybeCompact();
  // Journal entries for the lines at..at+removed-1 giving way to inserted.
  void record(size_t at, size_t removed, size_t inserted);
  // Replaces removeCount lines at index at by inserted.
  void applySplice(size_t at, size_t removeCount, const LineList& inserted);
  // The lines at..at+count-1 (empty beyond the stored text) added to to.
  void appendLines(size_t at, size_t count, LineList& to) const;
  // The present lines of sp (count of them) and the ones it holds change places.
  void exchange(Splice& sp, size_t present);
  void insertAt(size_t k, size_t count = 1);  // count empty records at k
  void eraseAt(size_t k, size_t count);
  void growTo(size_t n);               // empty records appended up to n
  void trimTail();
};

}  // namespace orv

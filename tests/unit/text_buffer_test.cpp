#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "core/text_buffer.h"

namespace orv {
namespace {

std::vector<std::string> contents(const TextBuffer& b, int32_t upTo) {
  std::vector<std::string> v;
  for (int32_t n = 1; n <= upTo; ++n) v.push_back(b.line(n));
  return v;
}

TEST(TextBuffer, InsertMovesTheLinesUpToLineCount) {
  TextBuffer b;
  b.reset(10);
  b.setLine(1, "a");
  b.setLine(2, "b");
  b.setLine(3, "c");
  int32_t count = 3;  // the buffer is told where the text ends
  b.insertLine(2, "x", count);
  count = 4;
  EXPECT_EQ(contents(b, 5), (std::vector<std::string>{"a", "x", "b", "c", ""}));
  b.insertLine(5, "end", count);  // right after the text: nothing moves
  EXPECT_EQ(contents(b, 6), (std::vector<std::string>{"a", "x", "b", "c", "end", ""}));
}

TEST(TextBuffer, DeleteMovesLaterLinesDownAndEmptiesTheEnd) {
  TextBuffer b;
  b.reset(10);
  for (int i = 1; i <= 5; ++i) b.setLine(i, std::string(1, static_cast<char>('0' + i)));
  const int32_t count = 5;
  b.deleteLines(2, 2, count);
  EXPECT_EQ(contents(b, 5), (std::vector<std::string>{"1", "4", "5", "", ""}));
  b.deleteLines(3, 10, count);  // more than there are
  EXPECT_EQ(contents(b, 3), (std::vector<std::string>{"1", "4", ""}));
}

TEST(TextBuffer, LinesBeyondTheTextReadEmptyAndCostNothing) {
  TextBuffer b;
  b.reset(1000000);
  EXPECT_EQ(b.line(0), "");
  EXPECT_EQ(b.line(999999), "");
  EXPECT_EQ(b.line(b.capacity() + 5), "");
  EXPECT_EQ(b.bytesUsed(), 0);
  b.setLine(3, "abc");
  // The characters, their length byte, and a record for each line up to it.
  EXPECT_EQ(b.bytesUsed(), 3 + 1 + 3 * TextBuffer::kRecordBytes);
  b.setLine(3, "");
  EXPECT_EQ(b.bytesUsed(), 0);
  b.setLine(b.capacity() + 1, "ignored");
  EXPECT_EQ(b.line(b.capacity() + 1), "");
}

// keepFront and dropFront leave the buffer as the setLine they stand for,
// also where the line runs out, is empty, is the last or lies beyond.
TEST(TextBuffer, CutsInPlaceMatchSetLine) {
  const struct {
    const char* what;
    bool keep;  // keepFront, else dropFront
    int32_t n;
    size_t amount;
  } cases[] = {
      {"keep the front", true, 2, 2},
      {"keep nothing", true, 2, 0},
      {"keep more than there is", true, 2, 10},
      {"the last line kept to nothing", true, 4, 0},
      {"keep on a line beyond the text", true, 9, 1},
      {"drop the front", false, 2, 2},
      {"drop the whole last line", false, 4, 3},
      {"drop more than there is", false, 4, 99},
      {"drop from an empty line", false, 3, 1},
      {"drop nothing", false, 1, 0},
      {"drop on a line beyond the text", false, 9, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TextBuffer want, got;
    for (TextBuffer* b : {&want, &got}) {
      b->reset(20);
      b->setLine(1, "abcd");
      b->setLine(2, "hello");
      b->setLine(4, "xyz");
    }
    const std::string& old = want.line(c.n);
    const size_t k = std::min(c.amount, old.size());
    want.setLine(c.n, c.keep ? old.substr(0, k) : old.substr(k));
    if (c.keep)
      got.keepFront(c.n, c.amount);
    else
      got.dropFront(c.n, c.amount);
    EXPECT_EQ(contents(got, 10), contents(want, 10));
    EXPECT_EQ(got.bytesUsed(), want.bytesUsed());
    EXPECT_EQ(got.lastTextLine(), want.lastTextLine());
  }
}

TEST(TextBuffer, LastTextLineAndReserve) {
  TextBuffer b;
  b.reset(100);
  EXPECT_EQ(b.lastTextLine(), 0);
  b.setLine(1, "a");
  b.setLine(2, "b");
  b.setLine(3, "c");
  b.insertLine(2, "x", 3);  // leaves room inside the stored lines
  // Reserving, also more than the capacity, changes nothing that shows.
  b.reserve(50);
  b.reserve(b.capacity() + 1000);
  b.reserve(-1);
  // A line stored behind the text lands behind it.
  b.setLine(7, "hinten");
  EXPECT_EQ(contents(b, 8), (std::vector<std::string>{"a", "x", "b", "c", "", "", "hinten", ""}));
  EXPECT_EQ(b.lastTextLine(), 7);
  EXPECT_EQ(b.bytesUsed(), 10 + 5 + 7 * TextBuffer::kRecordBytes);
  b.setLine(7, "");
  EXPECT_EQ(b.lastTextLine(), 4);
  EXPECT_EQ(b.bytesUsed(), 4 + 4 + 4 * TextBuffer::kRecordBytes);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// The plain model of the buffer: one string per element, moved as the
// buffer's operations say.
struct ModelBuffer {
  std::vector<std::string> m;  // element 0 unused
  int32_t cap;
  explicit ModelBuffer(int32_t capacity) : m(static_cast<size_t>(capacity) + 1), cap(capacity) {}
  int32_t lastText() const {
    for (int32_t n = cap; n >= 1; --n)
      if (!m[n].empty()) return n;
    return 0;
  }
  void insert(int32_t n, int32_t lineCount, const std::string& s) {
    if (n < 1 || n > cap) return;
    const int32_t moving = std::clamp(lineCount, 0, cap - 1);
    if (n <= moving)
      for (int32_t j = moving; j >= n; --j) m[j + 1] = m[j];
    m[n] = s;
  }
  void remove(int32_t n, int32_t count, int32_t lineCount) {
    if (n < 1 || count <= 0) return;
    int32_t end = std::min(std::max(lineCount, n - 1 + count), lastText());
    if (n > end) return;
    const int32_t last = std::min(n - 1 + count, end);
    const int32_t gone = last - n + 1;
    for (int32_t j = n; j + gone <= end; ++j) m[j] = m[j + gone];
    for (int32_t j = end - gone + 1; j <= end; ++j) m[j].clear();
  }
};

struct Rng {
  uint32_t x;
  uint32_t operator()(uint32_t n) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return n == 0 ? 0u : x % n;
  }
};

std::string randomText(Rng& rnd) {
  const uint32_t kind = rnd(20);
  // Empty, very long, around the lengths that take a second length byte or
  // a place of their own, and short.
  const size_t len = kind == 0   ? 0
                     : kind == 1 ? 600000 + rnd(1000)
                     : kind == 2 ? 200000 + rnd(1000)
                     : kind == 3 ? 120 + rnd(20)
                     : kind == 4 ? 16380 + rnd(8)
                                 : rnd(90);
  std::string s(len, 'a');
  for (size_t i = 0; i < len; i += 1 + rnd(50)) s[i] = static_cast<char>('a' + rnd(26));
  return s;
}

// One random operation on the buffer and the same on the model.
void randomStep(TextBuffer& b, ModelBuffer& want, Rng& rnd, int32_t maxLines) {
  // Now and then a line stored behind lineCount, which insertions overwrite.
  const int32_t lineCount = std::clamp<int32_t>(b.lastTextLine() + static_cast<int32_t>(rnd(5)) - 1, 1, maxLines);
  const int32_t n = 1 + static_cast<int32_t>(rnd(static_cast<uint32_t>(b.capacity() + 2)));
  switch (rnd(7)) {
    case 0: {
      std::string s = randomText(rnd);
      b.setLine(n, s);
      if (n <= want.cap) want.m[n] = s;
      break;
    }
    case 1: {
      std::string s = randomText(rnd);
      b.insertLine(n, s, lineCount);
      want.insert(n, lineCount, s);
      break;
    }
    case 2: {
      const int32_t count = static_cast<int32_t>(rnd(5));
      want.remove(n, count, lineCount);
      b.deleteLines(n, count, lineCount);
      break;
    }
    case 3: {
      const size_t k = rnd(60);
      b.keepFront(n, k);
      if (n <= want.cap && k < want.m[n].size()) want.m[n].resize(k);
      break;
    }
    case 4: {
      const size_t k = rnd(60);
      b.dropFront(n, k);
      if (n <= want.cap) want.m[n].erase(0, std::min(k, want.m[n].size()));
      break;
    }
    case 5: {
      // A block at once, short lines mostly, as a block copy inserts them.
      LineList lines;
      std::vector<std::string> texts;
      for (uint32_t k = rnd(8); k > 0; --k) {
        texts.push_back(rnd(3) == 0 ? std::string() : randomText(rnd).substr(0, 70));
        lines.add(texts.back());
      }
      b.insertLines(n, std::move(lines), lineCount);
      for (size_t k = 0; k < texts.size(); ++k)
        want.insert(n + static_cast<int32_t>(k), lineCount + static_cast<int32_t>(k), texts[k]);
      break;
    }
    default: {
      // A line stored from a view of another line of the same buffer.
      const int32_t from = 1 + static_cast<int32_t>(rnd(static_cast<uint32_t>(b.capacity())));
      const size_t cut = std::min<size_t>(rnd(3), b.line(from).size());
      b.setLine(n, b.line(from).substr(cut));
      if (n <= want.cap) want.m[n] = want.m[from].substr(cut);
      break;
    }
  }
}

// unit: where the lines start at multiples of it (2 in chunks of pairs).
void expectSame(const TextBuffer& b, const ModelBuffer& want, int step, size_t unit = 1) {
  int64_t chars = 0, stored = 0;
  for (int32_t k = 1; k <= want.cap; ++k) {
    ASSERT_EQ(b.line(k), want.m[k]) << "step " << step << " line " << k;
    chars += static_cast<int64_t>(want.m[k].size());
    stored += TextBuffer::storedBytes(want.m[k].size(), unit);
  }
  ASSERT_EQ(b.line(want.cap + 1), "");
  ASSERT_EQ(b.lastTextLine(), want.lastText()) << "step " << step;
  ASSERT_EQ(b.bytesUsed(), stored + TextBuffer::kRecordBytes * want.lastText()) << "step " << step;
  ASSERT_LE(stored, chars + (TextBuffer::kLineOverhead - TextBuffer::kRecordBytes) * want.lastText());
  ASSERT_GE(b.wasteBytes(), 0) << "step " << step;
  ASSERT_LE(b.wasteBytes(), 256 * 1024 + chars / 8 + (1 << 20)) << "step " << step;
}

// The buffer as it starts, and one whose chunks all count pairs of bytes,
// as the text past the first 2 GiB is kept: every cut and every move there
// must find the lines at even starts. With blocks of a few records, nearly
// every change splits, merges or empties a block of records, or crosses
// from one into the next.
struct Layout {
  const char* name;
  TextBuffer::Geometry geometry;
  size_t unit;
};
const Layout kLayouts[] = {{"bytes", {}, 1},
                           {"pairs", {.exactSlots = 1}, 2},
                           {"blocks of 2", {.blockRecords = 2}, 1},
                           {"blocks of 5, pairs", {.exactSlots = 1, .blockRecords = 5}, 2}};

// Random edits, from short lines to lines of their own chunk, checked
// against the model after every step; enough changes to compact many times.
TEST(TextBuffer, RandomEditsMatchAPlainModel) {
  for (const Layout& layout : kLayouts) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
      SCOPED_TRACE(std::string(layout.name) + " " + std::to_string(seed));
      Rng rnd{seed * 2654435761u};
      const int32_t maxLines = 60;
      TextBuffer b(layout.geometry);
      b.reset(maxLines);
      ModelBuffer want(b.capacity());
      for (int step = 0; step < 2000; ++step) {
        randomStep(b, want, rnd, maxLines);
        expectSame(b, want, step, layout.unit);
      }
    }
  }
}

// The first occurrence as a plain search line by line finds it.
TextBuffer::Place findInModel(const ModelBuffer& want, int32_t n, size_t from, const std::string& term,
                              int32_t last) {
  for (int32_t k = n; n >= 1 && k <= std::min(last, want.cap); ++k) {
    const size_t start = k == n ? from : 0;
    if (start > want.m[k].size()) continue;
    const size_t p = want.m[k].find(term, start);
    if (p != std::string::npos) return {k, p};
  }
  return {};
}

// After random edits the lines lie in the chunks out of order, with waste
// and a gap in the records: the search of whole stretches finds what the
// line by line one does.
TEST(TextBufferFind, MatchesALineByLineSearchAfterRandomEdits) {
  for (const Layout& layout : kLayouts)
  for (uint32_t seed : {5u, 6u, 7u}) {
    SCOPED_TRACE(std::string(layout.name) + " " + std::to_string(seed));
    Rng rnd{seed * 2654435761u};
    const int32_t maxLines = 60;
    TextBuffer b(layout.geometry);
    b.reset(maxLines);
    ModelBuffer want(b.capacity());
    for (int step = 0; step < 1500; ++step) {
      randomStep(b, want, rnd, maxLines);
      if (step % 10 != 0) continue;
      for (int q = 0; q < 20; ++q) {
        // A piece of some line, so that most terms are there somewhere.
        const std::string& source = want.m[1 + rnd(static_cast<uint32_t>(want.cap))];
        std::string term = "aab";
        if (!source.empty()) {
          const size_t at = rnd(static_cast<uint32_t>(source.size()));
          term = source.substr(at, 1 + rnd(9));
        }
        const int32_t n = static_cast<int32_t>(rnd(static_cast<uint32_t>(want.cap + 2)));
        const size_t from = rnd(100);
        const int32_t last = static_cast<int32_t>(rnd(static_cast<uint32_t>(want.cap + 3)));
        const TextBuffer::Place got = b.find(n, from, term, last);
        const TextBuffer::Place expected = findInModel(want, n, from, term, last);
        ASSERT_EQ(got.line, expected.line) << "step " << step << " term " << term << " from " << n << "," << from;
        ASSERT_EQ(got.index, expected.index) << "step " << step << " term " << term;
      }
    }
  }
}

TEST(TextBufferFind, AtChunkEndsAcrossLinesKeptApartAndTheGap) {
  TextBuffer b;
  // Lines of 100 characters and a length byte: a chunk holds this many.
  const int32_t perChunk = static_cast<int32_t>(TextBuffer::kChunkSize / 101);
  const int32_t lines = 3 * perChunk;
  b.reset(lines + 10);
  const std::string plain(100, 'x');
  for (int32_t n = 1; n <= lines; ++n) b.setLine(n, plain);
  b.setLine(perChunk, std::string(97, 'x') + "und");  // the last line of the first chunk
  b.setLine(perChunk + 1, "und" + std::string(97, 'x'));  // rewritten: now behind the last line
  const auto at = [&](int32_t n, size_t from, const std::string& term, int32_t last = INT32_MAX) {
    const TextBuffer::Place p = b.find(n, from, term, last);
    return std::pair<int32_t, size_t>(p.line, p.index);
  };
  EXPECT_EQ(at(1, 0, "und"), std::make_pair(perChunk, size_t{97}));
  EXPECT_EQ(at(perChunk, 98, "und"), std::make_pair(perChunk + 1, size_t{0}));
  EXPECT_EQ(at(perChunk + 1, 1, "und"), std::make_pair(0, size_t{0}));
  EXPECT_EQ(at(1, 0, "und", perChunk - 1), std::make_pair(0, size_t{0}));  // not beyond last
  // Never across two lines, nor through the length between them.
  EXPECT_EQ(at(1, 0, "xx" + std::string(1, static_cast<char>(100)) + "xx"), std::make_pair(0, size_t{0}));
  EXPECT_EQ(at(1, 0, "undund"), std::make_pair(0, size_t{0}));
  // A line of 120 characters has 'x' for its length: that is no match.
  b.setLine(3, "ab");
  b.setLine(4, std::string(120, 'x'));
  EXPECT_EQ(at(3, 0, "bx"), std::make_pair(0, size_t{0}));
  EXPECT_EQ(at(3, 0, "xxx"), std::make_pair(4, size_t{0}));
  // What a line held before it was changed is waste, not text.
  b.setLine(perChunk, plain);
  EXPECT_EQ(at(1, 0, "und"), std::make_pair(perChunk + 1, size_t{0}));
  // A line kept apart, long, with the term at its very end, and the lines
  // behind it.
  const int32_t big = 2 * perChunk;
  b.setLine(big, std::string(20000, 'x') + "eben");
  b.setLine(big + 2, "eben" + std::string(96, 'x'));
  EXPECT_EQ(at(perChunk + 1, 1, "eben"), std::make_pair(big, size_t{20000}));
  EXPECT_EQ(at(big, 20001, "eben"), std::make_pair(big + 2, size_t{0}));
  // Records moved apart by a gap: lines put in and taken out before them.
  b.insertLine(10, "zehn", lines);
  b.deleteLines(5, 2, lines + 1);
  EXPECT_EQ(at(1, 0, "zehn"), std::make_pair(8, size_t{0}));
  EXPECT_EQ(at(1, 0, "eben"), std::make_pair(big - 1, size_t{20000}));
  EXPECT_EQ(at(1, 0, "x" + std::string("und")), std::make_pair(0, size_t{0}));
}

// The journal of random edits, replayed backwards, gives the text before
// them back, and replayed forwards again the text after them; and so again,
// from the lines the replays left in the journal.
TEST(TextBuffer, JournalReplaysBackwardsAndForwards) {
  for (const Layout& layout : kLayouts)
  for (uint32_t seed : {5u, 6u, 7u, 8u, 9u, 10u}) {
    SCOPED_TRACE(std::string(layout.name) + " " + std::to_string(seed));
    Rng rnd{seed * 2654435761u};
    const int32_t maxLines = 40;
    TextBuffer b(layout.geometry);
    b.reset(maxLines);
    ModelBuffer want(b.capacity());
    for (int step = 0; step < 30; ++step) randomStep(b, want, rnd, maxLines);
    const ModelBuffer before = want;
    std::vector<Splice> journal;
    b.setJournal(&journal);
    for (int step = 0; step < 200; ++step) randomStep(b, want, rnd, maxLines);
    b.setJournal(nullptr);
    const ModelBuffer after = want;
    for (int round = 0; round < 2; ++round) {
      for (auto it = journal.rbegin(); it != journal.rend(); ++it) b.undoSplice(*it);
      expectSame(b, before, -1, layout.unit);
      for (Splice& sp : journal) b.redoSplice(sp);
      expectSame(b, after, -2, layout.unit);
    }
  }
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// Lines as a load stores them, several blocks of records of the size the
// editor uses, then changes that cut across those blocks: one line at the
// seams and inside, more lines at once than a block holds, deletions that
// take whole blocks and parts of their neighbours, until one block is left.
// Each step is checked against a plain list, and the journal of all of them
// takes the text back to the loaded one and forth again.
TEST(TextBuffer, ChangesAcrossBlocksOfRecordsMatchAPlainList) {
  const int32_t block = static_cast<int32_t>(TextBuffer::Geometry{}.blockRecords);
  const int32_t loaded = 5 * block + 17;
  const int32_t maxLines = 12 * block;
  TextBuffer b;
  b.reset(maxLines);
  std::vector<std::string> want;  // line n at n - 1
  for (int32_t n = 1; n <= loaded; ++n) {
    want.push_back("z" + std::to_string(n));
    b.setLine(n, want.back());
  }
  std::vector<Splice> journal;
  b.setJournal(&journal);
  int serial = 0;
  const auto insert = [&](int32_t n, int32_t count) {
    LineList lines;
    std::vector<std::string> added;
    for (int32_t k = 0; k < count; ++k) {
      added.push_back(k % 5 == 3 ? std::string() : "neu" + std::to_string(++serial));
      lines.add(added.back());
    }
    if (count == 1) b.insertLine(n, added[0], static_cast<int32_t>(want.size()));
    else b.insertLines(n, std::move(lines), static_cast<int32_t>(want.size()));
    want.insert(want.begin() + (n - 1), added.begin(), added.end());
  };
  const auto erase = [&](int32_t n, int32_t count) {
    b.deleteLines(n, count, static_cast<int32_t>(want.size()));
    want.erase(want.begin() + (n - 1), want.begin() + std::min<int32_t>(n - 1 + count, static_cast<int32_t>(want.size())));
  };
  struct Step {
    bool insert;
    int32_t n, count;
  };
  const Step steps[] = {
      {true, block, 1},          {true, block + 1, 1},      {true, 1, 1},
      {true, 2 * block + 1, 1},  {true, 3 * block, block / 2}, {true, 3 * block, block / 2 + 1},
      {true, block / 3, 2 * block + 5}, {true, loaded, 3},  {false, block - 2, 4},
      {false, block / 2, 2 * block + 9}, {false, 1, block + 1}, {false, 7, 3 * block},
      {true, 5, 1},              {false, 2, block},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    const Step& st = steps[i];
    // First single lines put in and taken out along a block's length.
    for (int32_t k = 0; k < 40 && st.insert; ++k) {
      insert(st.n + k * (block / 40), 1);
      erase(st.n + k * (block / 40) + 1, 1);
    }
    if (st.insert) insert(st.n, st.count);
    else erase(st.n, st.count);
    int32_t wrong = 0, last = 0;
    for (int32_t n = 1; n <= static_cast<int32_t>(want.size()) + 2; ++n) {
      const std::string& w = n <= static_cast<int32_t>(want.size()) ? want[static_cast<size_t>(n - 1)] : std::string();
      wrong += b.line(n) != w;
      if (!w.empty()) last = n;
    }
    ASSERT_EQ(wrong, 0);
    ASSERT_EQ(b.lastTextLine(), last);
  }
  b.setJournal(nullptr);
  for (auto it = journal.rbegin(); it != journal.rend(); ++it) b.undoSplice(*it);
  EXPECT_EQ(b.lastTextLine(), loaded);
  int32_t wrong = 0;
  for (int32_t n = 1; n <= loaded; ++n) wrong += b.line(n) != "z" + std::to_string(n);
  EXPECT_EQ(wrong, 0);
  for (Splice& sp : journal) b.redoSplice(sp);
  EXPECT_EQ(contents(b, static_cast<int32_t>(want.size())), want);
}

// A command that goes through a block line by line (a case change, a paste)
// leaves one journal entry, and that entry still undoes and redoes exactly.
TEST(TextBuffer, LineByLineChangesJournalAsOneEntry) {
  TextBuffer b;
  b.reset(40);
  for (int32_t n = 1; n <= 6; ++n) b.setLine(n, std::string(static_cast<size_t>(n), 'a'));
  int32_t count = 6;
  const std::vector<std::string> before = contents(b, 14);
  std::vector<Splice> journal;
  b.setJournal(&journal);
  for (int32_t n = 2; n <= 5; ++n) b.setLine(n, std::string(static_cast<size_t>(n), 'B'));
  ASSERT_EQ(journal.size(), 1u);
  for (int32_t n = 3; n <= 5; ++n) {
    b.insertLine(n, "neu", count);
    ++count;
  }
  b.setLine(11, "x");  // behind the text, after an empty line: lines inserted there
  b.setLine(12, "y");
  b.setJournal(nullptr);
  EXPECT_EQ(journal.size(), 3u);
  const std::vector<std::string> after = contents(b, 14);
  for (auto it = journal.rbegin(); it != journal.rend(); ++it) b.undoSplice(*it);
  EXPECT_EQ(contents(b, 14), before);
  EXPECT_EQ(b.lastTextLine(), 6);
  for (Splice& sp : journal) b.redoSplice(sp);
  EXPECT_EQ(contents(b, 14), after);
}

// A big text goes into room taken at once, whose pages another thread fills
// in ahead of the writing: the lines must read back as written, also once
// the unused room is given back and the lines are changed after, and with an
// estimate of the text too short or too long.
TEST(TextBuffer, LinesWrittenIntoReservedRoomReadBack) {
  auto lineText = [](int32_t n) {
    std::string s(static_cast<size_t>((n * 37) % 150), static_cast<char>('a' + n % 26));
    if (!s.empty()) s.back() = static_cast<char>('0' + n % 10);
    return s;
  };
  constexpr int32_t kLines = 200000;
  for (const int64_t expected : {int64_t{0}, int64_t{4} << 20, int64_t{64} << 20}) {
    SCOPED_TRACE(expected);
    TextBuffer b;
    b.reset(kLines + 10);
    b.reserveText(int64_t{16} << 20);
    b.setLine(1, lineText(1));
    b.reserve(kLines);
    b.expectText(expected, static_cast<int32_t>(expected / 64));
    int64_t bytes = 0;
    for (int32_t n = 1; n <= kLines; ++n) {
      const std::string s = lineText(n);
      if (n > 1) b.setLine(n, s);
      bytes += TextBuffer::storedBytes(s.size());
    }
    b.reserveText(0);
    EXPECT_EQ(b.bytesUsed(), bytes + kLines * TextBuffer::kRecordBytes);
    int32_t wrong = 0;
    for (int32_t n = 1; n <= kLines; ++n) wrong += b.line(n) != lineText(n);
    EXPECT_EQ(wrong, 0);
    b.setLine(kLines / 2, "mitten");
    b.insertLine(3, "oben", kLines);
    EXPECT_EQ(b.line(3), "oben");
    EXPECT_EQ(b.line(kLines / 2 + 1), "mitten");
    EXPECT_EQ(b.line(kLines + 1), lineText(kLines));
  }
}

// Past the chunks addressed by the byte the text goes on in chunks of
// pairs, filled to the end (shrunk here to one chunk of each kind below
// two of pairs): every line reads back, cuts and edits there hold, and only
// when all chunks are full do lines go apart, until their numbers run out
// too and a store fails as when memory does, leaving the text as it was.
TEST(TextBuffer, TextPastTheByteChunksGoesOnInPairsUntilTheRecordsEnd) {
  // A line of 100 characters takes 101 bytes, 102 in a chunk of pairs.
  constexpr size_t kLength = 100;
  constexpr int32_t kInBytes = static_cast<int32_t>(TextBuffer::kChunkSize / 101);
  constexpr int32_t kInPairs = static_cast<int32_t>(2 * TextBuffer::kChunkSize / 102);
  constexpr int32_t kFit = kInBytes + 2 * kInPairs;
  constexpr int32_t kApartLines = 3;
  auto lineText = [](int32_t n) {
    std::string s = std::to_string(n) + ":";
    s.resize(kLength, static_cast<char>('a' + n % 26));
    return s;
  };
  for (const bool reserved : {false, true}) {
    SCOPED_TRACE(reserved);
    TextBuffer b({.exactSlots = 2, .slots = 4, .apartLines = kApartLines});
    b.reset(kFit + 100);
    if (reserved) b.reserveText(int64_t{12} << 20);  // room for the chunks, and more
    for (int32_t n = 1; n <= kFit + kApartLines; ++n) b.setLine(n, lineText(n));
    const int32_t last = kFit + kApartLines;
    EXPECT_THROW(b.setLine(last + 1, lineText(last + 1)), std::bad_alloc);
    EXPECT_EQ(b.lastTextLine(), last);
    b.reserveText(0);
    int32_t wrong = 0;
    for (int32_t n = 1; n <= last; ++n) wrong += b.line(n) != lineText(n);
    EXPECT_EQ(wrong, 0);
    // Searched a stretch at a time, in either kind of chunk and apart.
    for (const int32_t n : {kInBytes, kInBytes + 1, kInBytes + kInPairs + 7, kFit, last}) {
      const TextBuffer::Place p = b.find(1, 0, std::to_string(n) + ":", last);
      EXPECT_EQ(p.line, n);
      EXPECT_EQ(p.index, 0u);
    }
    EXPECT_EQ(b.find(kInBytes, 1, std::string(kLength - 6, 'a'), last).line, kInBytes + 26 - kInBytes % 26);
    EXPECT_EQ(b.bytesUsed(), int64_t{kInBytes} * 101 + int64_t{2 * kInPairs} * 102 + kApartLines * int64_t{kLength} +
                                 int64_t{last} * TextBuffer::kRecordBytes);
  }
  {
    // Room left in the last chunk of pairs for the edits.
    TextBuffer b({.exactSlots = 2, .slots = 4, .apartLines = kApartLines});
    const int32_t last = kInBytes + kInPairs + 100;
    b.reset(kFit + 100);
    for (int32_t n = 1; n <= last; ++n) b.setLine(n, lineText(n));
    // Cuts in a chunk of pairs, to odd and even lengths and across the
    // second length byte; the line's old place becomes waste.
    ModelBuffer want(b.capacity());
    for (int32_t n = 1; n <= last; ++n) want.m[n] = lineText(n);
    const int32_t inPairs = kInBytes + 10;
    const std::string longLine(300, 'L');
    b.setLine(inPairs + 1, longLine);
    want.m[inPairs + 1] = longLine;
    struct Cut {
      int32_t n;
      bool front;
      size_t k;
    };
    for (const Cut& c : {Cut{inPairs, true, 7}, Cut{inPairs + 2, true, 50}, Cut{inPairs + 3, false, 1},
                         Cut{inPairs + 4, false, 2}, Cut{inPairs + 1, true, 131}, Cut{inPairs + 1, false, 5},
                         Cut{inPairs + 1, true, 100}}) {
      if (c.front) {
        b.keepFront(c.n, c.k);
        want.m[c.n].resize(std::min(c.k, want.m[c.n].size()));
      } else {
        b.dropFront(c.n, c.k);
        want.m[c.n].erase(0, c.k);
      }
    }
    // Lines out of every kind of chunk go and come back through the journal.
    std::vector<Splice> journal;
    b.setJournal(&journal);
    const ModelBuffer before = want;
    int32_t count = last;
    for (const int32_t n : {5, kInBytes + kInPairs + 3, inPairs, last - 1}) {
      b.deleteLines(n, 2, count);
      want.remove(n, 2, count);
      count -= 2;
    }
    b.insertLine(kInBytes, "neu", count);
    want.insert(kInBytes, count, "neu");
    b.setJournal(nullptr);
    int32_t differ = 0;
    for (int32_t n = 1; n <= want.cap; ++n) differ += b.line(n) != want.m[n];
    EXPECT_EQ(differ, 0);
    for (auto it = journal.rbegin(); it != journal.rend(); ++it) b.undoSplice(*it);
    differ = 0;
    for (int32_t n = 1; n <= before.cap; ++n) differ += b.line(n) != before.m[n];
    EXPECT_EQ(differ, 0);
    EXPECT_GE(b.wasteBytes(), 0);
  }
}

}  // namespace
}  // namespace orv

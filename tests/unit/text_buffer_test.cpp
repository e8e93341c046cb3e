#include <gtest/gtest.h>

#include <algorithm>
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
  b.lineCount = 3;
  b.insertLine(2, "x");
  EXPECT_EQ(b.lineCount, 3);  // the caller raises it
  b.lineCount = 4;
  EXPECT_EQ(contents(b, 5), (std::vector<std::string>{"a", "x", "b", "c", ""}));
  b.insertLine(5, "end");  // right after the text: nothing moves
  EXPECT_EQ(contents(b, 6), (std::vector<std::string>{"a", "x", "b", "c", "end", ""}));
}

TEST(TextBuffer, DeleteMovesLaterLinesDownAndEmptiesTheEnd) {
  TextBuffer b;
  b.reset(10);
  for (int i = 1; i <= 5; ++i) b.setLine(i, std::string(1, static_cast<char>('0' + i)));
  b.lineCount = 5;
  b.deleteLines(2, 2);
  EXPECT_EQ(contents(b, 5), (std::vector<std::string>{"1", "4", "5", "", ""}));
  b.deleteLines(3, 10);  // more than there are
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
  EXPECT_EQ(b.bytesUsed(), 3 + 3 * TextBuffer::kLineOverhead);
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
      b->lineCount = 4;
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
  b.lineCount = 3;
  b.insertLine(2, "x");  // leaves room inside the stored lines
  b.lineCount = 4;
  // Reserving, also more than the capacity, changes nothing that shows.
  b.reserve(50);
  b.reserve(b.capacity() + 1000);
  b.reserve(-1);
  // A line stored behind the text lands behind it.
  b.setLine(7, "hinten");
  EXPECT_EQ(contents(b, 8), (std::vector<std::string>{"a", "x", "b", "c", "", "", "hinten", ""}));
  EXPECT_EQ(b.lastTextLine(), 7);
  EXPECT_EQ(b.bytesUsed(), 10 + 7 * TextBuffer::kLineOverhead);
  b.setLine(7, "");
  EXPECT_EQ(b.lastTextLine(), 4);
  EXPECT_EQ(b.bytesUsed(), 4 + 4 * TextBuffer::kLineOverhead);
}

}  // namespace
}  // namespace orv

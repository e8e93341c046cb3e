#include <gtest/gtest.h>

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

}  // namespace
}  // namespace orv

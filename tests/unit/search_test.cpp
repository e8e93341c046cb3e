// Finding a term in the text, apart from the cursor and the screen; and
// where a wrapped replacement leaves the place behind it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document.h"
#include "edit/word_wrap.h"
#include "textops/search.h"

namespace orv {
namespace {

void fill(Document& d, const std::vector<std::string>& lines) {
  d.reset(50);
  for (size_t i = 0; i < lines.size(); ++i) d.setLine(static_cast<int32_t>(i + 1), lines[i]);
  d.extendTo(static_cast<int32_t>(lines.size()));
}

TEST(FindNext, FromAPlaceToTheTextsEnd) {
  Document d;
  fill(d, {"der Text und", "", "kurz", "und noch und", "Ende"});
  const std::optional<TextPosition> none;
  const struct {
    TextPosition from;
    const char* term;
    std::optional<TextPosition> found;
  } cases[] = {
      {{1, 0}, "und", TextPosition{1, 9}},
      {{1, 9}, "und", TextPosition{1, 9}},     // at from itself
      {{1, 10}, "und", TextPosition{4, 0}},    // on past an empty and a short line
      {{4, 1}, "und", TextPosition{4, 9}},
      {{4, 10}, "und", none},
      {{1, 40}, "Text", none},                 // beyond the line: the next lines only
      {{1, 40}, "kurz", TextPosition{3, 0}},
      {{2, 0}, "Ende", TextPosition{5, 0}},
      {{1, 0}, "Text und kurz", none},         // never across lines
      {{1, 0}, "", none},
      {{6, 0}, "Ende", none},                  // behind the text
      {{0, 0}, "der", none},
  };
  for (const auto& c : cases)
    EXPECT_EQ(findNext(d, c.from, c.term), c.found) << c.term << " from " << c.from.line << "," << c.from.index;
}

TEST(FindNext, LinesBehindTheLastAreNotSearched) {
  Document d;
  fill(d, {"eins", "zwei"});
  d.setLine(5, "zwei");  // stored beyond the count only while a command runs
  d.endAt(2);
  EXPECT_EQ(findNext(d, {2, 1}, "zwei"), std::nullopt);
}

// The wrap of a replaced line says where the end of the replacement went.
TEST(WrapFollow, AnIndexOfTheFirstLineThroughItsBreaks) {
  Document d;
  fill(d, {"", "naechste zeile"});
  //             0123456789012345678901234
  const std::string text = "eins zwei drei vier fuenf";
  const WrapPlan plan = planWrap(d, 1, text, 0, d.lineCount(), 10);
  ASSERT_GE(plan.lines(), 3u);
  EXPECT_EQ(plan.line(0), "eins zwei");
  EXPECT_EQ(plan.line(1), "drei vier");
  const struct {
    size_t q;
    size_t line, index;
  } cases[] = {
      {0, 0, 0}, {4, 0, 4}, {9, 0, 9},   // "zwei" ends the first line
      {10, 0, 9},                        // the blank broken at
      {11, 1, 1}, {14, 1, 4}, {19, 1, 9},
      {20, 1, 9}, {25, 2, 5},
  };
  for (const auto& c : cases) {
    const WrapPlan::Place p = plan.follow(c.q);
    EXPECT_EQ(p.line, c.line) << c.q;
    EXPECT_EQ(p.index, c.index) << c.q;
  }
  // A blank typed just past the margin is dropped, not wrapped.
  const WrapPlan dropped = planWrap(d, 1, "eins zwei ", 0, d.lineCount(), 9);
  EXPECT_EQ(dropped.lines(), 1u);
  EXPECT_EQ(dropped.follow(10).index, 9u);
}

}  // namespace
}  // namespace orv

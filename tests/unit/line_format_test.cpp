#include "textops/line_format.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

struct Case {
  FormatKind kind;
  const char* before;
  int width;
  const char* after;
};

TEST(LineFormat, EachFormatOnItsCases) {
  const Case cases[] = {
      // Surplus blanks go to the leftmost gaps; a run of blanks is one gap.
      {FormatKind::Justify, "aa bb cc", 20, "aa       bb       cc"},
      {FormatKind::Justify, "aa bb cc", 21, "aa        bb       cc"},
      {FormatKind::Justify, "a   b c", 7, "a  b  c"},
      {FormatKind::Justify, "  aa bb  ", 9, "aa     bb"},
      {FormatKind::Justify, "abc", 10, "   abc"},
      {FormatKind::Justify, "", 10, ""},
      {FormatKind::Centre, "abc", 10, "   abc"},
      {FormatKind::Centre, "abc", 4, "abc"},
      {FormatKind::Centre, "  abc  ", 9, "   abc"},
      {FormatKind::Centre, "", 10, ""},
      {FormatKind::Right, "abc", 10, "       abc"},
      {FormatKind::Right, " abc  ", 6, "   abc"},  // leading blanks are text
      {FormatKind::Left, "   abc  ", 10, "abc  "},
      {FormatKind::Unjustify, "  aa   bb ", 20, "aa bb"},
      {FormatKind::Unjustify, "abc", 20, "abc"},
      // Wider than the width: nothing is padded, no word fused, no
      // negative count of blanks.
      {FormatKind::Right, "abcdef gh  ", 5, "abcdef gh"},
      {FormatKind::Centre, " abcdef gh ", 5, "abcdef gh"},
      {FormatKind::Centre, "abcdefgh", 5, "abcdefgh"},
      {FormatKind::Justify, "abc   def gh", 8, "abc   def gh"},
      {FormatKind::Justify, "abcdefgh", 5, "abcdefgh"},
      // Nothing but blanks still ends a paragraph afterwards.
      {FormatKind::Right, "   ", 10, ""},
      {FormatKind::Centre, "   ", 10, ""},
      {FormatKind::Justify, "   ", 10, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<char>(c.kind) << " '" << c.before << "' w=" << c.width);
    std::string line = c.before;
    // The width is what counts, not where the margins stand.
    formatLine(line, c.kind, 10, 10 + c.width);
    EXPECT_EQ(line, c.after);
  }
}

TEST(LineFormat, JustifiedLinesFillTheWidthExactly) {
  for (int width = 11; width <= 40; ++width) {
    std::string line = "one two  three four";
    justifyLine(line, 0, width);
    EXPECT_EQ(static_cast<int>(line.size()), std::max(width, 19)) << width;
    EXPECT_EQ(line.front(), 'o');
    EXPECT_EQ(line.back(), 'r');
  }
}

TEST(LineFormat, MenuLettersMapToKinds) {
  FormatKind k{};
  for (char c : std::string("LRZBA")) {
    ASSERT_TRUE(formatKindFromLetter(c, k)) << c;
    EXPECT_EQ(static_cast<char>(k), c);
  }
  EXPECT_FALSE(formatKindFromLetter('X', k));
  EXPECT_FALSE(formatKindFromLetter('b', k));
}

}  // namespace
}  // namespace orv

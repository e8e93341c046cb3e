/*
 * Table-driven tests for line drawing with box characters: which character a pen leaves for a
 * move, and what a new character becomes when it lands on a standing one. The tables are written
 * in UTF-8 to be readable; they are converted to the one-byte codes mergeJunction takes, and glyph
 * turns codes back so that a failed comparison prints characters instead of numbers.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/machine/cp437.h"
#include "textops/junctions.h"
#include "textops/line_graphics.h"

namespace orv {
namespace {

// A wrong length is reported but does not stop the test, since gtest's ASSERT macros need a void
// function. An empty conversion goes on with code 0, the string's terminator.
uint8_t ch(const char* utf8) {
  const std::string c = utf8ToCp437(utf8);
  EXPECT_EQ(c.size(), 1u) << utf8;
  return static_cast<uint8_t>(c[0]);
}

std::string glyph(uint8_t c) { return cp437ToUtf8(std::string(1, static_cast<char>(c))); }

// Each standing group with what ─ ═ (or │ ║) drawn over it gives.
struct Group {
  const char* newChars;
  const char* standing;
  // results[i] belongs to newChars[i] and holds for the whole standing group: in the first one ─
  // over ├ gives ┼, and ═ over ├ gives ╪.
  const char* results;
};

TEST(Junctions, StraightLineOverEveryStandingCharacter) {
  const Group groups[] = {
      {"─═", "│┼├┤╞╡╪", "┼╪"}, {"│║", "─┼┬┴╥╨╫", "┼╫"}, {"─═", "┌┐┬╒╤╕", "┬╤"},
      {"─═", "└┘┴╘╧╛", "┴╧"},  {"─═", "║╫╟╢╠╣╬", "╫╬"}, {"─═", "╔╦╗╓╥╖", "╥╦"},
      {"─═", "╚╩╝╙╨╜", "╨╩"},  {"│║", "┌├└╓╟╙", "├╟"},  {"│║", "┐┤┘╖╢╜", "┤╢"},
      {"│║", "═╬╦╩╤╧╪", "╪╬"}, {"│║", "╔╠╚╒╞╘", "╞╠"},  {"│║", "╗╣╝╕╡╛", "╡╣"},
  };
  for (const Group& g : groups) {
    // Indexing by position works only after conversion, when each character is one byte.
    const std::string news = utf8ToCp437(g.newChars), standing = utf8ToCp437(g.standing),
                      results = utf8ToCp437(g.results);
    for (size_t i = 0; i < news.size(); ++i)
      for (char st : standing) {
        const uint8_t n = static_cast<uint8_t>(news[i]);
        EXPECT_EQ(glyph(mergeJunction(n, static_cast<uint8_t>(st))), glyph(static_cast<uint8_t>(results[i])))
            << glyph(n) << " over " << glyph(static_cast<uint8_t>(st));
      }
  }
}

TEST(Junctions, CornerOverEveryStraightLine) {
  // Results for │ ║ ─ ═ standing.
  const std::pair<const char*, const char*> rows[] = {
      {"┌", "├╟┬╤"}, {"└", "├╟┴╧"}, {"┐", "┤╢┬╤"}, {"┘", "┤╢┴╧"}, {"╔", "╞╠╥╦"}, {"╚", "╞╠╨╩"},
      {"╗", "╡╣╥╦"}, {"╝", "╡╣╨╩"}, {"╓", "├╟╥╦"}, {"╙", "├╟╨╩"}, {"╖", "┤╢╥╦"}, {"╜", "┤╢╨╩"},
      {"╒", "╞╠┬╤"}, {"╘", "╞╠┴╧"}, {"╕", "╡╣┬╤"}, {"╛", "╡╣┴╧"},
  };
  // This order must match the columns of the results: ┌ over ║, the second here, gives the second
  // entry, ╟.
  const std::string straight = utf8ToCp437("│║─═");
  for (const auto& [corner, results] : rows) {
    const std::string r = utf8ToCp437(results);
    for (size_t i = 0; i < straight.size(); ++i)
      EXPECT_EQ(glyph(mergeJunction(ch(corner), static_cast<uint8_t>(straight[i]))),
                glyph(static_cast<uint8_t>(r[i])))
          << corner << " over " << glyph(static_cast<uint8_t>(straight[i]));
    // A corner over a corner or a junction stays a corner.
    EXPECT_EQ(mergeJunction(ch(corner), ch("┼")), ch(corner));
  }
}

TEST(Junctions, WhatDoesNotJoinIsWrittenUnchanged) {
  const std::pair<const char*, const char*> cases[] = {
      {" ", "│"}, {"░", "─"}, {"█", "┼"}, {"─", "─"}, {"─", "═"}, {"│", "║"}, {"─", "a"}, {"│", "░"},
  };
  for (const auto& [n, st] : cases) EXPECT_EQ(mergeJunction(ch(n), ch(st)), ch(n)) << n << " over " << st;
}

// A turn depends on both moves: down after right gives ┐, while a reversal such as right after
// left stays straight.
TEST(PenCharacter, CornersFromTheMoveBeforeAndTheMoveNow) {
  PenSet single{};
  ASSERT_TRUE(penSetForLetter('A', single));
  struct Case {
    int dir, prevDir;
    const char* expected;
  } cases[] = {
      {kRight, kNoMove, "─"}, {kRight, kRight, "─"}, {kRight, kLeft, "─"},  {kLeft, kLeft, "─"},
      {kDown, kNoMove, "│"},  {kUp, kUp, "│"},       {kUp, kDown, "│"},     {kDown, kRight, "┐"},
      {kLeft, kUp, "┐"},      {kLeft, kDown, "┘"},   {kUp, kRight, "┘"},    {kDown, kLeft, "┌"},
      {kRight, kUp, "┌"},     {kRight, kDown, "└"},  {kUp, kLeft, "└"},
  };
  for (const Case& c : cases) EXPECT_EQ(glyph(penCharacter(single, c.dir, c.prevDir, false)), c.expected)
      << c.dir << " after " << c.prevDir;

  PenSet doubled{};
  ASSERT_TRUE(penSetForLetter('D', doubled));
  EXPECT_EQ(glyph(penCharacter(doubled, kRight, kDown, false)), "╚");
  // With the last argument true, the move that just gave ╚ gives a blank.
  EXPECT_EQ(penCharacter(doubled, kRight, kDown, true), ' ');

  PenSet fill{};
  ASSERT_TRUE(penSetForLetter('N', fill));
  // The moves are counted through as integers, so a direction is covered only if its value lies
  // within these bounds.
  for (int dir = kRight; dir <= kDown; ++dir)
    for (int prev = kNoMove; prev <= kDown; ++prev) EXPECT_EQ(glyph(penCharacter(fill, dir, prev, false)), "≈");
  EXPECT_FALSE(penSetForLetter('O', fill));
}

}  // namespace
}  // namespace orv

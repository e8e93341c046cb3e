/*
 * Checks the small string functions against fixed results. lastIndexBefore and bitField also
 * change arguments they are given, so their loops hand over local copies and look at those after
 * the call. Positions in a text count from 1, bits from 0 at the right end.
 */
#include <gtest/gtest.h>

#include "core/string_helpers.h"

namespace orv {
namespace {

// A text shorter than the width is filled up with blanks. From the width on, three dots and the
// last width - 3 characters remain: "0123456789" at 6 gives "...789".
TEST(FitText, PadsOrShortensToTheTail) {
  struct Case {
    std::string in;
    int width;
    std::string out;
  } cases[] = {
      {"C:\\TEXTE\\BRIEF.TXT", 38, "C:\\TEXTE\\BRIEF.TXT" + std::string(20, ' ')},
      {std::string(40, 'x') + "", 38, "..." + std::string(35, 'x')},
      {"ABCD", 4, "...D"},  // exactly the width is shortened too
      {"ABC", 4, "ABC "},
      {"", 5, "     "},
      {"0123456789", 6, "...789"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitText(c.in, c.width), c.out) << c.in;
    EXPECT_EQ(fitText(c.in, c.width).size(), static_cast<size_t>(c.width));
  }
  // A path of 40 distinct characters keeps its last 35.
  std::string path = "D:\\VERZEICHNIS\\UNTERVERZEICHNIS\\BRIEF.TX";
  // substr(5) below is the last 35 characters only if the path has exactly 40.
  ASSERT_EQ(path.size(), 40u);
  EXPECT_EQ(fitText(path, 38), "..." + path.substr(5));
}

TEST(LastIndexBefore, FindsTheLastOccurrenceBeforeThePosition) {
  struct Case {
    int p;
    std::string s;
    char c;
    int result;
    int pAfter;
  } cases[] = {
      {5, "ab cd ef", ' ', 3, 3},
      {3, "ab cd", ' ', 0, 3},   // the first blank stands exactly at p
      {9, "abcdef", ' ', 0, 9},  // no blank at all
      {8, "ab cd ef", ' ', 6, 6},
      {7, "ab cd ef", ' ', 6, 6},
      {6, "ab cd ef", ' ', 6, 6},  // at p, not the first occurrence
      {20, "ab cd", ' ', 3, 3},     // beyond the end counts as no match
      {1, " abc", ' ', 0, 1},
  };
  for (const Case& c : cases) {
    int p = c.p;
    // A hit moves p to the position returned: from 5 in "ab cd ef" both are 3. With the result 0,
    // p keeps its value.
    EXPECT_EQ(lastIndexBefore(p, c.s, c.c), c.result) << c.s << " from " << c.p;
    EXPECT_EQ(p, c.pAfter) << c.s << " from " << c.p;
  }
}

TEST(BitField, ReadsBitRangesOfTheEquipmentWord) {
  struct Case {
    std::string bits;
    int lo, hi;
    int value;
    int hiAfter;
  } cases[] = {
      {binaryDigits(0x0041), 6, 7, 1, 7},
      {binaryDigits(0x0021), 6, 7, 0, 7},
      {binaryDigits(0x00C1), 6, 7, 3, 7},
      {binaryDigits(0x8000), 15, 15, 1, 15},
      {"101", 0, 2, 5, 2},
      {"101", 2, 0, 1, 2},  // lo > hi: hi becomes lo
  };
  for (const Case& c : cases) {
    std::string b = c.bits;
    int hi = c.hi;
    EXPECT_EQ(bitField(b, c.lo, hi), c.value) << c.bits;
    // The digits are filled up to 16 in place, so even "101" comes back with 16 characters.
    EXPECT_EQ(b.size(), 16u);
    EXPECT_EQ(hi, c.hiAfter);
  }
}

TEST(BinaryValue, SumsTheDigits) {
  EXPECT_EQ(binaryValue(""), 0);
  EXPECT_EQ(binaryValue("0"), 0);
  EXPECT_EQ(binaryValue("1"), 1);
  EXPECT_EQ(binaryValue("1000001"), 65);
  EXPECT_EQ(binaryValue("1111111111111111"), 65535);
  EXPECT_EQ(binaryDigits(0x41), "1000001");
  EXPECT_EQ(binaryDigits(0), "0");
}

TEST(UpperCp437, MapsLettersAndUmlauts) {
  EXPECT_EQ(upperCp437(std::string("brief.txt")), "BRIEF.TXT");
  EXPECT_EQ(upperCp437(std::string("\x84\x94\x81\xE1")), "\x8E\x99\x9A\xE1");  // ß stays
}

}  // namespace
}  // namespace orv

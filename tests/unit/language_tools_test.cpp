/*
 * Checks spelling and hyphenation against the German dictionary and patterns installed on the
 * machine. Each object must be opened with a language name before it gives real answers, and tests
 * that need the data are skipped when opening fails. Without an open dictionary or pattern set the
 * functions still may be called and give neutral answers: words count as right, and there are no
 * suggestions or break points.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/hyphenator.h"
#include "platform/machine/spell_checker.h"

namespace orv {
namespace {

// The German dictionary and patterns come from the system's packages; the
// project's scripts install them, so these run wherever the tests are run
// from ./test.sh.
TEST(SpellCheckerTest, GermanWordsAgainstTheInstalledDictionary) {
  SpellChecker sc;
  if (!sc.open("de_DE")) GTEST_SKIP() << "kein deutsches Wörterbuch installiert";
  struct Case {
    const char* word;
    bool right;
  };
  const Case cases[] = {
      {"Haus", true},        {"Huas", false},          {"Müller", true},   {"Grüße", true},
      {"Strasse", false},    {"Straße", true},         {"E-Mail", true},   {"fröhlich", true},
      {"fröhlisch", false},  {"Silbentrennung", true}, {"HAUS", true},     {"Rechtschreibung", true},
  };
  for (const Case& c : cases) EXPECT_EQ(sc.check(c.word), c.right) << c.word;
  const std::vector<std::string> s = sc.suggest("Huas");
  // The list is capped at eight entries; where the wanted word stands in it is left open, since
  // that depends on the installed dictionary.
  EXPECT_LE(s.size(), 8u);
  EXPECT_NE(std::find(s.begin(), s.end(), "Haus"), s.end());
}

TEST(SpellCheckerTest, MissingDictionaryChecksNothing) {
  SpellChecker sc;
  EXPECT_FALSE(sc.open("xx_YY"));
  // A path in place of a language name is refused, even when it ends in the name of a real
  // dictionary.
  EXPECT_FALSE(sc.open("../de_DE"));
  // The misspelled word passes, so text is not marked as wrong merely because no dictionary could
  // be opened.
  EXPECT_TRUE(sc.check("Huas"));
  EXPECT_TRUE(sc.suggest("Huas").empty());
}

std::string hyphenated(const Hyphenator& h, const std::u32string& word) {
  std::string out;
  const std::vector<size_t> at = h.points(word);
  size_t k = 0;
  for (size_t i = 0; i < word.size(); ++i) {
    // Each point is the index of the character that starts the next part: 3, 6 and 10 give
    // "Sil-ben-tren-nung". The points must be in ascending order, as k only moves forward and a
    // smaller later one would block the rest.
    if (k < at.size() && at[k] == i) {
      out += '-';
      ++k;
    }
    char32_t ch = word[i];
    // The table below is ASCII with umlauts: enough for the test's output.
    if (ch < 0x80) out += static_cast<char>(ch);
    else out += ch == U'ü' ? "ü" : ch == U'ä' ? "ä" : ch == U'ö' ? "ö" : ch == U'ß' ? "ß" : "?";
  }
  return out;
}

TEST(HyphenatorTest, GermanWordsSplitAsThePatternsSay) {
  Hyphenator h;
  if (!h.open("de_DE")) GTEST_SKIP() << "keine deutschen Trennmuster installiert";
  struct Case {
    // One element per character, so the points are character indices; in UTF-8 an umlaut would
    // take two bytes and shift them.
    std::u32string word;
    const char* split;
  };
  const Case cases[] = {
      {U"Silbentrennung", "Sil-ben-tren-nung"},
      {U"Rechtschreibung", "Recht-schrei-bung"},
      {U"Schifffahrt", "Schiff-fahrt"},
      {U"Zucker", "Zu-cker"},
      {U"Grüßen", "Grü-ßen"},
      {U"übermorgen", "über-mor-gen"},
      {U"Zucker.", "Zu-cker."},  // punctuation is no part of the word
      {U"(Silbentrennung),", "(Sil-ben-tren-nung),"},
      {U"Ofen", "Ofen"},        // 2 before, 3 after: no room
      {U"Ofen.", "Ofen."},
      {U"abc1def", "abc1def"},  // not a word
  };
  for (const Case& c : cases) EXPECT_EQ(hyphenated(h, c.word), c.split);
}

TEST(HyphenatorTest, MinimumPartsAreKept) {
  Hyphenator h;
  if (!h.open("de_DE")) GTEST_SKIP() << "keine deutschen Trennmuster installiert";
  // At least 4 characters before and 5 after the break. Of the points 3, 6 and 10, the first
  // leaves too few in front and the last only 14 - 10 = 4 behind, so 6 is the one that fits.
  for (size_t at : h.points(U"Silbentrennung", 4, 5)) {
    EXPECT_GE(at, 4u);
    EXPECT_GE(14 - at, 5u);
  }
  EXPECT_FALSE(Hyphenator().isOpen());
  EXPECT_TRUE(Hyphenator().points(U"Silbentrennung").empty());
}

}  // namespace
}  // namespace orv

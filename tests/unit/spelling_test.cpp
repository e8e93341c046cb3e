// The words of a text as the marks take them, against the installed German
// dictionary (the project's scripts install it), in a DOS and in a UTF-8
// document; the dictionary's choice and the configuration's lines.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/shipped_config.h"
#include "core/spelling.h"
#include "platform/machine/cp437.h"
#include "spelling/spelling_commands.h"

namespace orv {
namespace {

// The words of a line (UTF-8) the marks would show, as the text would hold
// it in either kind of document.
std::vector<std::string> marked(SpellSession& session, const std::string& utf8, bool unicode) {
  CharSet cs;
  if (unicode) cs.useUnicode();
  const std::string text = unicode ? cs.fromUtf8(utf8) : utf8ToCp437(utf8);
  std::vector<std::string> out;
  for (const WordSpan& w : wordsOf(text, cs)) {
    if (exemptWord(text, w, cs)) continue;
    if (session.judge(wordKey(text, w, cs))) continue;
    const std::string word = wordText(text, w, cs);
    if (!session.accepted(word)) out.push_back(word);
  }
  return out;
}

TEST(SpellingWords, GermanTextAgainstTheInstalledDictionary) {
  SpellSession session("de_DE");
  session.start();
  session.waitForDictionary();
  if (session.checker() == nullptr) GTEST_SKIP() << "kein deutsches Wörterbuch installiert";
  session.personal.insert("Orvell");
  session.ignored.insert("Xaver-Quux");
  using Words = std::vector<std::string>;
  const struct {
    const char* line;
    Words wrong;
  } cases[] = {
      {"Das Haus steht am Weg.", {}},
      {"Das Huas steht am Wge.", {"Huas", "Wge"}},
      // Umlauts and ß, and the spellings of the old or the Swiss rules.
      {"Grüße aus Köln, der Fußgänger.", {}},
      {"Grüsse an die Fussgänger, naß.", {"Grüsse", "Fussgänger", "naß"}},
      // Hyphenated compounds go to the dictionary whole; so do truncations.
      {"Eine E-Mail an das Max-Planck-Institut", {}},
      {"Eine E-Mial", {"E-Mial"}},
      {"Haus- und Gartenarbeit", {}},
      // Abbreviations keep their dots; without one "usw" is wrong.
      {"z.B. bei Dr. Meier usw.", {}},
      {"und so usw", {"usw"}},
      // Digits and short capitals are never marked; longer capitals are.
      {"Ab 3-mal am 12.5. um 8Uhr, x2y", {}},
      {"Die EDV der XYZQ und HAUS", {}},
      {"ABCDE", {"ABCDE"}},
      // A capital at the start of a sentence; a noun in small letters.
      {"Müller, müller", {"müller"}},
      // An apostrophe parts a word.
      {"Wie geht's?", {}},
      // The personal dictionary and the words ignored.
      {"Orvell grüßt Xaver-Quux und Orvel", {"Orvel"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(marked(session, c.line, false), c.wrong) << "DOS document";
    EXPECT_EQ(marked(session, c.line, true), c.wrong) << "UTF-8 document";
  }
}

// A word broken at a line's end with a hyphen (by hand, or by hyphenation
// while justifying) is judged with its second part on the next line.
TEST(SpellingWords, WordsBrokenOverTwoLines) {
  SpellSession session("de_DE");
  session.start();
  session.waitForDictionary();
  if (session.checker() == nullptr) GTEST_SKIP() << "kein deutsches Wörterbuch installiert";
  Document doc;
  doc.reset(100);
  const char* lines[] = {"Eine Sil-", "bentrennung, Haus-", "und Hofarbeit, Huas-", "t\x81r und Max-",
                         "Planck-Institut, Wge-", "14"};
  for (int32_t n = 1; n <= 6; ++n) doc.setLine(n, lines[n - 1]);
  doc.extendTo(6);
  std::vector<std::pair<int32_t, std::string>> wrong;
  for (int32_t n = 1; n <= 6; ++n)
    for (const WordCheck& w : wordChecks(doc, n, SIZE_MAX))
      if (!session.judge(w)) wrong.emplace_back(n, w.text);
  const std::vector<std::pair<int32_t, std::string>> want = {{3, "Huastür"}, {4, "Huastür"}, {5, "Wge"}};
  EXPECT_EQ(wrong, want);
}

// Where the words of a line begin and end, whatever the dictionary says.
TEST(SpellingWords, SpansOfALine) {
  CharSet cs;
  const std::string line = utf8ToCp437("(Grüße) E-Mail- und z.B. -los 3,5 ab--zu");
  std::vector<std::string> words;
  for (const WordSpan& w : wordsOf(line, cs)) words.push_back(wordKey(line, w, cs));
  const std::vector<std::string> want = {"Grüße", "E-Mail-", "und", "z.B.", "los", "3", "5", "ab", "zu"};
  EXPECT_EQ(words, want);
}

TEST(SpellingLanguage, ConfiguredLocaleOrGerman) {
  const auto installed = [](const std::string& l) { return l != "de_CH"; };
  const struct {
    std::optional<std::string> configured;
    const char* locale;
    const char* want;
  } cases[] = {
      {std::nullopt, "", "de_DE"},
      {std::nullopt, "de_AT.UTF-8", "de_AT"},
      {std::nullopt, "de_CH.UTF-8", "de_DE"},  // not installed
      {std::nullopt, "en_US.UTF-8", "de_DE"},
      {std::string("de_CH"), "de_AT.UTF-8", "de_CH"},
      {std::string(""), "de_DE.UTF-8", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(spellLanguageFor(c.configured, c.locale, installed), c.want) << c.locale;
}

// The lines after the entry block: the dictionary, the colour and the two
// keys; an unknown value is the configuration's error box and changes
// nothing, and the first line of a kind counts.
TEST(SpellingConfig, LinesAfterTheEntryBlock) {
  const auto read = [](const std::vector<std::string>& after) {
    std::vector<std::string> lines = {"ANFANG:"};
    for (const std::string& e : shippedConfigEntries()) lines.push_back(e);
    lines.insert(lines.end(), after.begin(), after.end());
    return readConfigText(lines);
  };
  const ConfigReading none = read({});
  EXPECT_FALSE(none.config.spellLanguage);
  EXPECT_EQ(none.config.keySpellMarks, extendedKey(letterScanCode('R')));
  EXPECT_EQ(none.config.keySpellSuggest, extendedKey(letterScanCode('W')));
  EXPECT_EQ(none.colours.colorSpellingFg, 12);
  EXPECT_EQ(none.colours.colorSpellingBg, -1);

  const ConfigReading set = read({"RECHTSCHREIBUNG: de-at  Österreich", "RECHTSCHREIBUNG: DE-CH",
                                  "RECHTSCHREIBFARBE: 14,4", "RECHTSCHREIBTASTE: Alt+F9", "VORSCHLAGTASTE:"});
  EXPECT_TRUE(set.errors.empty());
  EXPECT_EQ(set.config.spellLanguage, "de_AT");
  EXPECT_EQ(set.colours.colorSpellingFg, 14);
  EXPECT_EQ(set.colours.colorSpellingBg, 4);
  EXPECT_EQ(set.config.colours.colorSpellingFg, 14);
  EXPECT_EQ(set.config.keySpellMarks, extendedKey(scan::kAltF1 + 8));
  EXPECT_TRUE(set.config.keySpellSuggest.empty());

  EXPECT_EQ(read({"RECHTSCHREIBUNG: AUS"}).config.spellLanguage, "");
  for (const char* bad : {"RECHTSCHREIBUNG: EN-US", "RECHTSCHREIBFARBE: 16", "RECHTSCHREIBFARBE: 12,8",
                          "RECHTSCHREIBFARBE: rot", "RECHTSCHREIBTASTE: Alt+", "VORSCHLAGTASTE: Strg+9"}) {
    SCOPED_TRACE(bad);
    const ConfigReading r = read({bad});
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].line, 117);
    EXPECT_FALSE(r.config.spellLanguage);
    EXPECT_EQ(r.colours.colorSpellingFg, 12);
    EXPECT_EQ(r.config.keySpellMarks, extendedKey(letterScanCode('R')));
    EXPECT_EQ(r.config.keySpellSuggest, extendedKey(letterScanCode('W')));
  }
}

}  // namespace
}  // namespace orv

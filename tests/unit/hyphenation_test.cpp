// German hyphenation in the word wrap, with the system's patterns
// (hyphen-de, installed by the scripts), and the soft hyphens it leaves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "edit/editing.h"
#include "edit/hyphenation.h"
#include "edit/undo.h"
#include "edit/word_wrap.h"
#include "editor_fixture.h"
#include "platform/machine/cp437.h"
#include "textops/format.h"
#include "textops/margin_change.h"

namespace orv {
namespace {

using testing_editor::EditorTest;
using testing_editor::Lines;

// The patterns take a while to read under the sanitizers: once for all.
class HyphenationTest : public EditorTest<> {
 protected:
  static void SetUpTestSuite() {
    patterns = std::make_shared<Hyphenator>();
    patterns->open("de_DE");
  }
  static void TearDownTestSuite() { patterns.reset(); }
  void SetUp() override {
    if (!patterns->isOpen()) GTEST_SKIP() << "keine deutschen Trennmuster installiert";
    plentyOfMemory();
    s.configRead = true;
    s.config.rewrapOnMarginChange = true;
    plainRuler();
    margins(0, 30);
    setText({""});
    at(1, 2);
  }
  static inline std::shared_ptr<Hyphenator> patterns;

  void hyphenate(bool on) {
    s.hyphenation.patterns = patterns;
    s.hyphenation.on = on;
  }
  // The text as UTF-8, for reading.
  Lines shown() const {
    Lines v;
    for (const std::string& l : text()) v.push_back(cp437ToUtf8(l));
    return v;
  }
  void reflow(int lm, int rm) {
    int32_t from = 1;
    reflowLines(s, s.text, lm, rm, from, true, true);
  }
};

// Every place a word may be split, as the wrap finds them: at each width
// the break falls on the last point that fits, so over all widths each
// point turns up once.
std::string splitsOf(const std::string& word, const WordSplit& split) {
  std::vector<size_t> at;
  for (int w = 1; w <= static_cast<int>(word.size()); ++w) {
    const LineBreak b = breakAtWidth(word, w, false, split);
    if (b.hyphen && (at.empty() || at.back() != b.keptLength)) at.push_back(b.keptLength);
  }
  std::string out;
  size_t k = 0;
  for (size_t i = 0; i < word.size(); ++i) {
    if (k < at.size() && at[k] == i) {
      out += '-';
      ++k;
    }
    out += word[i];
  }
  return out;
}

TEST_F(HyphenationTest, GermanWordsSplitWhereThePatternsAllow) {
  const struct {
    const char* word;  // UTF-8, for reading
    const char* split;
  } cases[] = {
      {"Silbentrennung", "Sil-ben-tren-nung"},
      {"Rechtschreibung", "Recht-schrei-bung"},
      {"Zucker", "Zu-cker"},  // ck stays together in the new spelling
      {"Schifffahrt", "Schiff-fahrt"},
      {"Grüßen", "Grü-ßen"},
      {"übermorgen", "über-mor-gen"},
      {"Straßenbahn", "Stra-ßen-bahn"},
      {"Straße", "Straße"},  // "ße" is too short a part
      {"Ofen", "Ofen"},  // 2 letters before and 3 after leave no room
      {"(Silbentrennung),", "(Sil-ben-tren-nung),"},  // brackets and comma around it
      {"abc1def", "abc1def"},                          // no word
  };
  CharSet dos;
  CharSet utf8;
  utf8.useUnicode();
  for (CharSet* cs : {&dos, &utf8}) {
    const WordSplit split{patterns.get(), cs};
    for (const auto& c : cases) {
      // The word's codes in the text's code page.
      std::string codes;
      const std::string word = c.word;
      for (size_t pos = 0; pos < word.size();) codes += static_cast<char>(*cs->codeFor(*decodeUtf8(word, pos)));
      std::string shown;
      for (char ch : splitsOf(codes, split)) shown += encodeUtf8(ch == '-' ? U'-' : cs->charOf(static_cast<uint8_t>(ch)));
      EXPECT_EQ(shown, c.split) << (cs->isUnicode() ? "UTF-8" : "CP437");
    }
  }
}

TEST_F(HyphenationTest, ABreakPrefersTheWordsOwnHyphenAndKeepsTheWidth) {
  const WordSplit split{patterns.get(), &s.text.charset()};
  const struct {
    const char* line;
    int width;
    const char* kept;
    const char* carried;
  } cases[] = {
      // Its own hyphen first, though a syllable of "Planck" would not fit anyway.
      {"Wir besuchen das Max-Planck-Institut heute", 30, "Wir besuchen das Max-Planck-", "Institut heute"},
      {"Wir besuchen das Max-Planck-Institut heute", 22, "Wir besuchen das Max-", "Planck-Institut heute"},
      // A syllable with its hyphen just fits the width.
      {"Hier beginnt die Silbentrennung", 24, "Hier beginnt die Silben-", "trennung"},
      {"Hier beginnt die Silbentrennung", 23, "Hier beginnt die Sil-", "bentrennung"},
      // No room for two letters and the hyphen: the word goes whole.
      {"Hier beginnt die Silbentrennung", 19, "Hier beginnt die", "Silbentrennung"},
      // A word longer than the width from the start.
      {"Silbentrennungsprogramm", 12, "Silbentren-", "nungsprogramm"},
  };
  for (const auto& c : cases) {
    std::string kept, carried;
    splitAtWidth(c.line, c.width, kept, carried, false, split);
    EXPECT_EQ(kept, c.kept) << c.line << " / " << c.width;
    EXPECT_EQ(carried, c.carried) << c.line << " / " << c.width;
    EXPECT_LE(static_cast<int>(kept.size()), c.width);
  }
}

const char* const kParagraph =
    "Die Silbentrennung teilt lange Wörter am Zeilenende, damit der Blocksatz gleichmäßige Abstände "
    "bekommt und weniger Lücken zeigt.";

TEST_F(HyphenationTest, AJustifiedParagraphHasFewerAndNarrowerGaps) {
  const struct {
    bool on;
    Lines lines;
  } cases[] = {
      {false,
       {"Die Silbentrennung teilt lange", "Wörter  am  Zeilenende,  damit", "der   Blocksatz   gleichmäßige",
        "Abstände  bekommt  und weniger", "Lücken zeigt."}},
      {true,
       {"Die Silbentrennung teilt lange", "Wörter  am  Zeilenende,  damit", "der Blocksatz gleichmäßige Ab-",
        "stände bekommt und weniger Lü-", "cken zeigt."}},
  };
  for (const auto& c : cases) {
    hyphenate(c.on);
    setText({utf8ToCp437(kParagraph)});
    reflow(0, 30);
    at(1, 2);
    formatParagraph(s, FormatKind::Justify);
    EXPECT_EQ(shown(), c.lines) << (c.on ? "mit" : "ohne") << " Silbentrennung";
    EXPECT_EQ(s.text.softHyphens(), c.on ? std::vector<int32_t>({3, 4}) : std::vector<int32_t>());
  }
}

// A paragraph wrapped before hyphenation was on: justifying it with
// hyphenation on gives each line the part of the next line's first word
// that fits, so it too gets the narrower gaps; a word that fits whole
// stays where it is.
TEST_F(HyphenationTest, JustifyingWithHyphenationSplitsTheNextLinesFirstWord) {
  hyphenate(false);
  setText({utf8ToCp437(kParagraph)});
  reflow(0, 30);
  hyphenate(true);
  at(1, 2);
  formatParagraph(s, FormatKind::Justify);
  EXPECT_EQ(shown(), (Lines{"Die Silbentrennung teilt lange", "Wörter  am  Zeilenende,  damit",
                            "der Blocksatz gleichmäßige Ab-", "stände bekommt und weniger Lü-", "cken zeigt."}));
  EXPECT_EQ(s.text.softHyphens(), std::vector<int32_t>({3, 4}));
}

TEST_F(HyphenationTest, SoftHyphensGoWhenTheMarginWidensAndUndoBringsThemBack) {
  hyphenate(true);
  setText({utf8ToCp437(kParagraph)});
  reflow(0, 30);
  const Lines before = text();
  startUndoHistory(s);
  {
    UndoStepScope step(s, false);
    ASSERT_TRUE(applyMarginChange(s, 0, 40));
  }
  // "Ab-stände" is whole again; "gleich-mäßige" and "Lü-cken" are split anew.
  EXPECT_EQ(shown(), (Lines{"Die Silbentrennung teilt lange Wörter am", "Zeilenende, damit der Blocksatz gleich-",
                            "mäßige Abstände bekommt und weniger Lü-", "cken zeigt."}));
  EXPECT_EQ(s.text.softHyphens(), std::vector<int32_t>({2, 3}));
  // Off again, a wider margin still joins what was split; nothing is split anew.
  hyphenate(false);
  {
    UndoStepScope step(s, false);
    ASSERT_TRUE(applyMarginChange(s, 0, 60));
  }
  EXPECT_EQ(shown(), (Lines{"Die Silbentrennung teilt lange Wörter am Zeilenende, damit",
                            "der Blocksatz gleichmäßige Abstände bekommt und weniger", "Lücken zeigt."}));
  EXPECT_TRUE(s.text.softHyphens().empty());
  ASSERT_TRUE(undoStep(s));
  ASSERT_TRUE(undoStep(s));
  EXPECT_EQ(text(), before);
  EXPECT_EQ(s.text.softHyphens(), std::vector<int32_t>({3, 4}));
  ASSERT_TRUE(redoStep(s));
  EXPECT_EQ(s.text.softHyphens(), std::vector<int32_t>({2, 3}));
}

// Typing splits the word that crosses the margin; Backspace at the start
// of its rest joins it without the hyphen, where a hyphen the user typed
// stays with a blank after it as any line end.
TEST_F(HyphenationTest, TypingSplitsAndJoiningMakesTheWordWhole) {
  hyphenate(true);
  margins(0, 20);
  setText({""});
  at(1, 2);
  for (char c : std::string("Das ist Rechtschreibung")) typeCharacter(s, KeyCode(1, c));
  EXPECT_EQ(text(), (Lines{"Das ist Recht-", "schreibung"}));
  EXPECT_EQ(s.text.softHyphens(), std::vector<int32_t>({1}));
  EXPECT_EQ(s.view.curLine, 2);
  EXPECT_EQ(s.view.curCol, 12);  // behind the last letter typed
  // Wider now, the word fits whole on the line above.
  margins(0, 30);
  at(2, 2);
  backspace(s);
  EXPECT_EQ(text(), (Lines{"Das ist Rechtschreibung"}));
  EXPECT_EQ(s.view.curCol, 15);  // where the two parts met
  EXPECT_TRUE(s.text.softHyphens().empty());

  setText({"Post per E-", "Mail"});
  at(2, 2);
  backspace(s);
  EXPECT_EQ(text(), (Lines{"Post per E- Mail"}));
}

// A word typed across the margin is often too short yet to split there:
// it goes on whole, and once a blank or Enter ends it its front comes
// back up. Typed, the paragraph breaks as the same text re-broken does.
TEST_F(HyphenationTest, ATypedParagraphBreaksAsTheReBrokenOne) {
  hyphenate(true);
  setText({utf8ToCp437(kParagraph)});
  reflow(0, 30);
  const Lines reBroken = text();
  setText({""});
  at(1, 2);
  for (char c : utf8ToCp437(kParagraph)) typeCharacter(s, KeyCode(1, c));
  EXPECT_EQ(text(), reBroken);
  EXPECT_EQ(s.text.softHyphens(), std::vector<int32_t>({3, 4}));
  EXPECT_EQ(s.view.curLine, 5);
  EXPECT_EQ(s.view.curCol, 2 + 11);  // behind "cken zeigt."

  // Split at "Silben-" while its first letters were all there was, the
  // whole word goes further: "Silbentren-".
  margins(0, 20);
  setText({""});
  at(1, 2);
  for (char c : std::string("Die neue Silbentrennungsregel")) typeCharacter(s, KeyCode(1, c));
  EXPECT_EQ(text(), (Lines{"Die neue Silben-", "trennungsregel"}));
  typeCharacter(s, KeyCode(1, ' '));
  EXPECT_EQ(text(), (Lines{"Die neue Silbentren-", "nungsregel "}));
  EXPECT_EQ(s.text.softHyphens(), std::vector<int32_t>({1}));
  EXPECT_EQ(s.view.curCol, 2 + 11);  // behind the blank
  margins(0, 30);

  // The line above had no room: the word stays whole.
  setText({"Ein Satz mit vielen Worten und", "Abst"});
  at(2, 6);
  s.hyphenation.wrappedWordLine = 2;
  for (char c : utf8ToCp437("ände ")) typeCharacter(s, KeyCode(1, c));
  EXPECT_EQ(shown(), (Lines{"Ein Satz mit vielen Worten und", "Abstände "}));
}

// The marks follow the lines through every edit, and a line whose last
// character is no longer the hyphen loses its mark.
TEST(SoftHyphenMarks, FollowTheLinesAndGoWithTheirHyphen) {
  Document d;
  d.reset(20);
  for (int32_t n = 1; n <= 4; ++n) d.setLine(n, n % 2 ? "Sil-" : "ben");
  d.extendTo(4);
  d.setSoftHyphens(1, 4, {0, 1, 2});  // line 2 has no hyphen: no mark
  EXPECT_EQ(d.softHyphens(), std::vector<int32_t>({1, 3}));
  d.insertLine(2, "neu");
  EXPECT_EQ(d.softHyphens(), std::vector<int32_t>({1, 4}));
  d.deleteLines(1, 1);
  EXPECT_EQ(d.softHyphens(), std::vector<int32_t>({3}));
  d.setLine(3, "Sil-x");
  EXPECT_TRUE(d.softHyphens().empty());
  d.setLine(3, "Sil-");
  EXPECT_TRUE(d.softHyphens().empty());  // a hyphen typed is the user's
  d.setSoftHyphen(3, true);
  d.splitLine(3, 1);  // "S" and "il-": the mark goes with the hyphen
  EXPECT_EQ(d.softHyphens(), std::vector<int32_t>({4}));
  d.joinLines(3, "Sil-");  // the joined line ends as the lower did
  EXPECT_EQ(d.softHyphens(), std::vector<int32_t>({3}));
  Document copy;
  copy.assign(d);
  EXPECT_EQ(copy.softHyphens(), std::vector<int32_t>({3}));
  d.endAt(2);
  EXPECT_TRUE(d.softHyphens().empty());
}

TEST_F(HyphenationTest, AltSWithoutPatternsSaysSoAndChangesNothing) {
  s.hyphenation.patterns = std::make_shared<Hyphenator>();  // none found
  EXPECT_THROW(toggleHyphenation(s), ScriptFinished);        // the box waits
  EXPECT_FALSE(s.hyphenation.on);
  std::string screen;
  for (int row = 1; row <= 25; ++row) screen += s.screen().rowText(row);
  EXPECT_NE(screen.find("Keine Silbentrennung: die Trennmuster (hyphen-de) fehlen"), std::string::npos);

  hyphenate(false);
  toggleHyphenation(s);
  EXPECT_TRUE(s.hyphenation.on);
  EXPECT_EQ(s.carried.kept().hyphenationOn, 1);  // a new document keeps it
  EXPECT_NE(s.screen().rowText(s.rows.ruler).find(" Silbentrennung "), std::string::npos);
}

}  // namespace
}  // namespace orv

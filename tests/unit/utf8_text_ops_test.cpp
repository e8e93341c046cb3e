// Block case, the ANSI conversion, sorting, search and line graphics in a
// UTF-8 document: every code stands for its character, whatever code the
// text gave it, and a DOS document gives the same results for the same
// characters.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "editor_fixture.h"
#include "platform/machine/cp437.h"
#include "platform/machine/keys.h"
#include "print/preview_page.h"
#include "textops/block_case.h"
#include "textops/block_charset.h"
#include "textops/block_commands.h"
#include "textops/block_sort.h"
#include "textops/line_graphics.h"
#include "textops/search.h"

namespace orv {
namespace {

using testing_editor::EditorTest;
using testing_editor::Lines;

// A UTF-8 text in the codes of cs, each character taking one.
std::string codes(CharSet& cs, const std::string& utf8) {
  std::string out;
  for (size_t pos = 0; pos < utf8.size();) {
    const std::optional<char32_t> ch = decodeUtf8(utf8, pos);
    EXPECT_TRUE(ch) << utf8;
    const std::optional<uint8_t> c = ch ? cs.codeFor(*ch) : std::nullopt;
    EXPECT_TRUE(c) << utf8;
    out += static_cast<char>(c.value_or('?'));
  }
  return out;
}

std::string utf8(const CharSet& cs, std::string_view text) {
  std::string out;
  cs.appendLine(out, text);
  return out;
}

// A code page where the box characters, Greek letters and € the tests use
// have codes other than their CP437 ones: € first takes the code of α,
// which then needs another one, and so on.
CharSet displaced() {
  CharSet cs;
  cs.useUnicode();
  for (const char* ch : {"€", "α", "„", "“", "–", "…", "─", "│"}) codes(cs, ch);
  return cs;
}

TEST(Utf8Case, LettersChangeWhereUnicodeHasTheOtherForm) {
  const struct {
    const char *text, *upper, *lower;
  } cases[] = {
      {"Grüße aus Köln", "GRÜßE AUS KÖLN", "grüße aus köln"},  // ß has no capital
      {"σοφία Σ", "ΣΟΦΊΑ Σ", "σοφία σ"},
      {"ΣΟΦΟΣ ΣΟΦΟΣ.", "ΣΟΦΟΣ ΣΟΦΟΣ.", "σοφος σοφος."},  // a sigma that ends a word: ς
      {"Жук и ёж", "ЖУК И ЁЖ", "жук и ёж"},
      {"àéçñ ÿ", "ÀÉÇÑ Ÿ", "àéçñ ÿ"},  // À and Ÿ have no CP437 code: they take one
      {"10 µm – 5 €", "10 µM – 5 €", "10 µm – 5 €"},  // the micro sign stays
      {"„Zitat“ …", "„ZITAT“ …", "„zitat“ …"},
  };
  for (const auto& c : cases) {
    CharSet cs = displaced();
    const std::string text = codes(cs, c.text);
    EXPECT_EQ(utf8(cs, upperCaseText(cs, text)), c.upper) << c.text;
    EXPECT_EQ(utf8(cs, lowerCaseText(cs, text)), c.lower) << c.text;
    EXPECT_EQ(utf8(cs, lowerCaseText(cs, upperCaseText(cs, codes(cs, c.lower)))), c.lower) << c.text;
  }
}

TEST(Utf8Case, AFullCodePageLeavesTheLetter) {
  CharSet cs;
  cs.useUnicode();
  const std::string text = codes(cs, "ä ÿ");
  codes(cs, "Ä");
  while (cs.codeFor(static_cast<char32_t>(0x4E00 + cs.taken()))) {
  }
  // Ä has a code; Ÿ would need a new one.
  EXPECT_EQ(utf8(cs, upperCaseText(cs, text)), "Ä ÿ");
}

TEST(Utf8Charset, AnsiBytesKeptFromTheFileBecomeLettersAndBack) {
  CharSet cs = displaced();
  const std::optional<uint8_t> ansiA = cs.codeForKept("\xE4"), ansiSz = cs.codeForKept("\xDF");
  const std::optional<uint8_t> other = cs.codeForKept("\xE9");  // é: no letter of the table
  ASSERT_TRUE(ansiA && ansiSz && other);
  const std::string text = codes(cs, "Gr") + static_cast<char>(*ansiA) + codes(cs, "n ") +
                           static_cast<char>(*ansiSz) + static_cast<char>(*other) + codes(cs, " Σ─");
  const std::string dos = ansiToDos(cs, text);
  // Σ and ─ are characters of their own here, not ANSI letters read as CP437.
  EXPECT_EQ(utf8(cs, dos), "Grän ß\xE9 Σ─");
  EXPECT_EQ(utf8(cs, dosToAnsi(cs, dos)), "Gr\xE4n \xDF\xE9 Σ─");
  EXPECT_EQ(dosToAnsi(cs, dos), text);
}

TEST(Utf8Sort, CharactersSortAsInADosDocument) {
  const Lines lines = {"Zebra", "Äpfel", "apfel", "€uro", "Ωmega", "Жук", "Müller", "Mueller",
                       "αβ",    "ß",     "§ 3",   "„x“",  "─",     "ab"};
  CharSet cs = displaced();
  // The keys are those of the code page the text has.
  for (const std::string& l : lines) codes(cs, l);
  const SortKeys keys = sortKeys(cs);
  CharSet dosSet;
  const SortKeys dosKeys = sortKeys(dosSet);
  for (const std::string& a : lines)
    for (const std::string& b : lines) {
      const std::string ca = codes(cs, a), cb = codes(cs, b);
      const bool before = sortsBefore(keys, ca, cb);
      const std::string da = utf8ToCp437(a), db = utf8ToCp437(b);
      // Where both have CP437 forms the order is the DOS one.
      if (da.find('?') == std::string::npos && db.find('?') == std::string::npos) {
        EXPECT_EQ(before, sortsBefore(da, db)) << a << " / " << b;
        EXPECT_EQ(sortsBefore(dosKeys, da, db), sortsBefore(da, db)) << a << " / " << b;
      }
    }
  // The rest behind them, by Unicode number; lines equal but for case keep
  // their order.
  const struct {
    const char *a, *b;
  } order[] = {{"apfel", "Mueller"}, {"Mueller", "Müller"}, {"Zebra", "Äpfel"}, {"αβ", "ß"},
               {"Ωmega", "Жук"},     {"─", "Жук"},          {"Жук", "„x“"},     {"§ 3", "ab"},
               {"„x“", "€uro"}};
  for (const auto& o : order) {
    EXPECT_TRUE(sortsBefore(keys, codes(cs, o.a), codes(cs, o.b))) << o.a << " < " << o.b;
    EXPECT_FALSE(sortsBefore(keys, codes(cs, o.b), codes(cs, o.a))) << o.a << " < " << o.b;
  }
}

TEST(Utf8Preview, MarksFollowTheCharacters) {
  CharSet cs = displaced();
  EXPECT_EQ(previewCodes(cs, codes(cs, "Grüße ─│α")), utf8ToCp437("Grüße ─│α"));
  EXPECT_EQ(previewCodes(cs, codes(cs, "„€“ – Жж…")), ",A\" - Aa.");
  CharSet dosSet;
  EXPECT_EQ(previewCodes(dosSet, "\xC4\x01"), "\xC4\x01");
}

class Utf8DocumentTest : public EditorTest<> {
 protected:
  Utf8DocumentTest() {
    plentyOfMemory();
    margins(0, 78);
    s.text.charset() = displaced();
    s.config.keyBlockUpper = "G";
    s.config.keyBlockLower = "N";
    s.config.keyBlockSort = "S";
    s.config.keyBlockAsciiAnsi = "/";
  }
  CharSet& cs() { return s.text.charset(); }
  void setUtf8(const Lines& lines) {
    Lines v;
    for (const std::string& l : lines) v.push_back(codes(cs(), l));
    setText(v);
  }
  Lines utf8Text() {
    Lines v;
    for (const std::string& l : text()) v.push_back(utf8(cs(), l));
    return v;
  }
};

TEST_F(Utf8DocumentTest, BlockCommandsWorkOnTheCharacters) {
  setUtf8({"ωmega", "äpfel", "zebra", "€uro"});
  s.text.setBlock(1, 4);
  EXPECT_FALSE(runBlockCommand(s, "G"));
  EXPECT_EQ(utf8Text(), (Lines{"ΩMEGA", "ÄPFEL", "ZEBRA", "€URO"}));
  EXPECT_FALSE(runBlockCommand(s, "S"));
  EXPECT_EQ(utf8Text(), (Lines{"ZEBRA", "ÄPFEL", "ΩMEGA", "€URO"}));
  EXPECT_FALSE(runBlockCommand(s, "N"));
  EXPECT_EQ(utf8Text(), (Lines{"zebra", "äpfel", "ωmega", "€uro"}));
  EXPECT_TRUE(s.text.modified());
}

TEST_F(Utf8DocumentTest, SearchFindsTheCodesOfTheTerm) {
  setUtf8({"Preis: 5 €", "„für“ – für"});
  at(1, 2);
  const struct {
    const char* term;
    int32_t line;
    int col;
  } stops[] = {{"€", 1, 11}, {"für", 2, 3}, {"für", 2, 10}, {"–", 0, 0}};
  for (const auto& st : stops) {
    const bool found = searchForward(s, codes(cs(), st.term), true);
    EXPECT_EQ(found, st.line != 0) << st.term;
    if (!found) continue;
    EXPECT_EQ(s.view.curLine, st.line) << st.term;
    EXPECT_EQ(s.view.curCol, st.col) << st.term;
  }
}

TEST_F(Utf8DocumentTest, LineGraphicsWriteBoxCharactersAndJoinThem) {
  // A vertical line stands in column 3; a horizontal one drawn across it
  // makes a cross, and both save as the box characters.
  setUtf8({"  │", "  │", "  │"});
  at(2, 2);
  PenSet pen{};
  ASSERT_TRUE(penSetForLetter('A', pen));
  s.config.keyGraphics = "\x07";
  const KeyCode right = extendedKey(scan::kRight);
  backend.setScript({testing_editor::keyStep(right), testing_editor::keyStep(right),
                     testing_editor::keyStep(right), testing_editor::keyStep(s.config.keyGraphics)});
  drawWithPen(s, pen);
  EXPECT_EQ(utf8Text(), (Lines{"  │", "──┼", "  │"}));
}

}  // namespace
}  // namespace orv

/*
 * Checks the mapping between the one-byte codes a document is held in and Unicode characters, for
 * a fresh CharSet and for one switched by useUnicode(). Codes handed out by codeFor() and
 * codeForKept() stay assigned in the object, so the expectations within a test build on the calls
 * before them. appendLine() and appendBytes() lead back from codes to the bytes that are saved.
 */
#include "core/char_set.h"

#include <gtest/gtest.h>

#include "platform/machine/cp437.h"
#include "platform/machine/unicode_text.h"

namespace orv {
namespace {

TEST(CharSetTest, DosDocumentHasCp437AndNothingElse) {
  CharSet cs;
  EXPECT_FALSE(cs.isUnicode());
  EXPECT_EQ(cs.codeFor(U'ü'), uint8_t{0x81});
  EXPECT_EQ(cs.codeFor(U'─'), uint8_t{0xC4});
  EXPECT_FALSE(cs.codeFor(U'€'));
  EXPECT_FALSE(cs.isPlaceholder(0x01));
  EXPECT_EQ(cs.charOf(0x01), U'☺');
  std::string out;
  cs.appendLine(out, "f\x81r");
  EXPECT_EQ(out, "f\x81r");
}

TEST(CharSetTest, Utf8DocumentKeepsGermanCodesAndGivesOthersFreeOnes) {
  CharSet cs;
  cs.useUnicode();
  EXPECT_EQ(cs.codeFor(U'ü'), uint8_t{0x81});
  EXPECT_EQ(cs.codeFor(U'ß'), uint8_t{0xE1});
  const std::optional<uint8_t> euro = cs.codeFor(U'€');
  ASSERT_TRUE(euro);
  EXPECT_EQ(cs.charOf(*euro), U'€');
  // Asking twice must not use up a second code, or the same character would stand under two codes
  // in one document.
  EXPECT_EQ(cs.codeFor(U'€'), euro);
  // The CP437 character whose code € took gets another one.
  const char32_t displaced = cp437ToUnicode(*euro);
  const std::optional<uint8_t> again = cs.codeFor(displaced);
  ASSERT_TRUE(again);
  EXPECT_NE(*again, *euro);
  EXPECT_EQ(cs.charOf(*again), displaced);
  std::string out;
  cs.appendLine(out, std::string("f\x81r ") + static_cast<char>(*euro));
  EXPECT_EQ(out, "für €");
  // § and ¶ keep their DOS codes; the control codes there are other characters.
  EXPECT_EQ(cs.codeFor(U'§'), uint8_t{0x15});
  EXPECT_EQ(cs.codeFor(U'¶'), uint8_t{0x14});
  const std::optional<uint8_t> nak = cs.codeFor(U'\x15');
  ASSERT_TRUE(nak);
  EXPECT_NE(*nak, uint8_t{0x15});
  EXPECT_TRUE(cs.isPlaceholder(*nak));
  EXPECT_EQ(cs.codeFor(U'\x01'), uint8_t{0x01});
  out.clear();
  // Code 0x15 is saved as §, code 0x01 as itself, and the code given to the control character as
  // the byte 0x15.
  cs.appendLine(out, std::string("\x15 \x01") + static_cast<char>(*nak));
  EXPECT_EQ(out, "§ \x01\x15");
}

TEST(CharSetTest, KeptBytesShowAsPlaceholderAndSaveUnchanged) {
  CharSet cs;
  cs.useUnicode();
  // A byte that is not valid UTF-8 gets a code too, so that saving can write the same byte back.
  const std::optional<uint8_t> bad = cs.codeForKept("\xFF");
  const std::optional<uint8_t> wide = cs.codeFor(U'漢');
  ASSERT_TRUE(bad && wide);
  EXPECT_TRUE(cs.isPlaceholder(*bad));
  EXPECT_TRUE(cs.isPlaceholder(*wide));
  EXPECT_TRUE(cs.isPlaceholder(0x01));
  EXPECT_FALSE(cs.isPlaceholder('\t'));
  EXPECT_EQ(cs.glyphOf(*bad), CharSet::kPlaceholder);
  EXPECT_EQ(cs.codeForKept("\xFF"), bad);
  std::string out;
  cs.appendBytes(out, *bad);
  cs.appendBytes(out, *wide);
  EXPECT_EQ(out, "\xFF漢");
}

TEST(CharSetTest, FullPageRefusesAndCaseFollowsUnicode) {
  CharSet cs;
  cs.useUnicode();
  EXPECT_EQ(cs.toUpper(0x81), uint8_t{0x9A});  // ü -> Ü
  EXPECT_EQ(cs.toUpper(0xE1), uint8_t{0xE1});  // ß stays
  const uint8_t sigma = *cs.codeFor(U'σ');
  EXPECT_EQ(cs.charOf(cs.toUpper(sigma)), U'Σ');
  EXPECT_TRUE(cs.isLetterCode(sigma));
  int given = 0;
  // Runs until the page is full: none of these characters is in CP437, so each takes a code not
  // yet in use until codeFor() has none left.
  for (char32_t ch = 0x4E00; cs.codeFor(ch); ++ch) ++given;
  EXPECT_GT(given, 100);
  EXPECT_FALSE(cs.codeFor(U'ж'));
  // ASCII characters keep their own codes even on a full page.
  EXPECT_EQ(cs.codeFor(U'a'), uint8_t{'a'});
  EXPECT_EQ(cs.codeFor(U'\n'), uint8_t{'\n'});
}

TEST(CharSetTest, TextFromUtf8InTheDocumentsCodes) {
  const struct {
    bool utf8;
    std::string in, saved;
    int missing;
  } cases[] = {
      {false, "für 5 €", "f\x81r 5 ?", 1},
      {true, "für 5 €", "für 5 €", 0},
      {true, "a\xFF\xEF\xBF\xBD", "a??", 2},  // no UTF-8, and U+FFFD
  };
  for (const auto& c : cases) {
    CharSet cs;
    if (c.utf8) cs.useUnicode();
    // Counts the characters that had to become question marks, not the bytes.
    int missing = 0;
    const std::string codes = cs.fromUtf8(c.in, &missing);
    std::string out;
    cs.appendLine(out, codes);
    EXPECT_EQ(out, c.saved) << c.in;
    EXPECT_EQ(missing, c.missing) << c.in;
  }
}

TEST(UnicodeTextTest, Widths) {
  EXPECT_EQ(cellWidth(U'a'), 1);
  EXPECT_EQ(cellWidth(U'€'), 1);
  EXPECT_EQ(cellWidth(U'„'), 1);
  EXPECT_EQ(cellWidth(U'漢'), 2);
  // A combining accent takes no cell of its own; a control character has no width and gives -1.
  EXPECT_EQ(cellWidth(U'\u0301'), 0);
  EXPECT_EQ(cellWidth(U'\x01'), -1);
}

}  // namespace
}  // namespace orv

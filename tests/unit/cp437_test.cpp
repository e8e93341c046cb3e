/*
 * Pins down the conversions between CP437 bytes, Unicode characters and UTF-8 strings in both
 * directions. Single characters are strict: one without a CP437 code yields no value, control
 * characters included. Strings are lenient: tab, line ends and form feed pass through as text
 * structure, and what cannot be converted becomes '?'. The string results build on the decoder,
 * whose one-byte step over malformed input settles how many '?' appear.
 */
#include "platform/machine/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace orv {
namespace {

TEST(Cp437, EveryCodeHasItsOwnGlyphAndMapsBack) {
  std::set<char32_t> seen;
  for (int c = 1; c < 256; ++c) {
    const auto code = static_cast<uint8_t>(c);
    const char32_t glyph = cp437ToUnicode(code);
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph of " << c << " used twice";
    EXPECT_GE(glyph, 0x20u) << "code " << c << " shows a control character";
    ASSERT_EQ(unicodeToCp437(glyph), code) << "code " << c;
    std::string one(1, static_cast<char>(code));
    // Tab, line feed, form feed and carriage return stay control bytes in a string, so code 9
    // gives "\t" here although its glyph is "○". The round trip below still holds for them,
    // because utf8ToCp437 passes them through as well.
    if (c != 9 && c != 10 && c != 12 && c != 13) {
      EXPECT_EQ(cp437ToUtf8(one), encodeUtf8(glyph)) << "code " << c;
    }
    EXPECT_EQ(utf8ToCp437(cp437ToUtf8(one)), one) << "code " << c;
  }
  // Code 0 has no glyph of its own and shows as a blank.
  EXPECT_EQ(cp437ToUnicode(0), U' ');
}

TEST(Cp437, NamedGlyphs) {
  const struct {
    int code;
    const char* utf8;
  } cases[] = {
      {1, "☺"},   {2, "☻"},   {3, "♥"},   {4, "♦"},   {5, "♣"},   {6, "♠"},   {7, "•"},
      {8, "◘"},   {9, "○"},   {10, "◙"},  {11, "♂"},  {12, "♀"},  {13, "♪"},  {14, "♫"},
      {15, "☼"},  {16, "►"},  {17, "◄"},  {18, "↕"},  {19, "‼"},  {20, "¶"},  {21, "§"},
      {22, "▬"},  {23, "↨"},  {24, "↑"},  {25, "↓"},  {26, "→"},  {27, "←"},  {28, "∟"},
      {29, "↔"},  {30, "▲"},  {31, "▼"},  {127, "⌂"}, {0x80, "Ç"}, {0x81, "ü"}, {0x84, "ä"},
      {0x8E, "Ä"}, {0x94, "ö"}, {0x99, "Ö"}, {0x9A, "Ü"}, {0x9E, "₧"}, {0x9F, "ƒ"}, {0xA9, "⌐"},
      {0xB0, "░"}, {0xB3, "│"}, {0xBA, "║"}, {0xC4, "─"}, {0xC5, "┼"}, {0xC9, "╔"}, {0xCD, "═"},
      {0xD8, "╪"}, {0xDB, "█"}, {0xDF, "▀"}, {0xE0, "α"}, {0xE1, "ß"}, {0xE6, "µ"}, {0xEA, "Ω"},
      {0xF0, "≡"}, {0xF8, "°"}, {0xF9, "∙"}, {0xFA, "·"}, {0xFC, "ⁿ"}, {0xFD, "²"}, {0xFE, "■"},
      {0xFF, "\u00A0"}, {'A', "A"}, {'~', "~"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encodeUtf8(cp437ToUnicode(static_cast<uint8_t>(c.code))), c.utf8) << c.code;
    EXPECT_EQ(utf8ToCp437(c.utf8), std::string(1, static_cast<char>(c.code))) << c.code;
  }
}

// NUL fails here although code 0 shows as a blank: the blank maps back to 0x20, not to 0.
TEST(Cp437, CharactersWithoutGlyph) {
  for (char32_t ch : {U'\0', U'\x01', U'\t', U'\n', U'\x1B', U'\x7F', U'\u0080', U'€', U'β',
                      U'\u00D7', U'日', U'\U0001F600'})
    EXPECT_FALSE(unicodeToCp437(ch).has_value()) << static_cast<uint32_t>(ch);
}

TEST(Cp437, StringConversions) {
  EXPECT_EQ(utf8ToCp437("Größe § 5"), "Gr\x94\xE1" "e \x15 5");
  EXPECT_EQ(cp437ToUtf8("Gr\x94\xE1" "e \x15 5"), "Größe § 5");
  // Text structure survives both ways; a character without CP437 form and
  // a malformed byte each become one '?'.
  EXPECT_EQ(cp437ToUtf8("a\tb\r\n\fc\x1A"), "a\tb\r\n\fc→");
  // The string form keeps \x01 as it is, while unicodeToCp437 refuses that character.
  EXPECT_EQ(utf8ToCp437("a\tb\r\n\x01"), "a\tb\r\n\x01");
  EXPECT_EQ(utf8ToCp437("5 €, \xFF!"), "5 ?, ?!");
  // A cut-off sequence costs one '?' for each of its bytes, whereas the complete three-byte "€"
  // above costs just one.
  EXPECT_EQ(utf8ToCp437("x\xE2\x94"), "x??");
}

TEST(Cp437, Utf8EncodeDecode) {
  // The values sit on both sides of each change in length: 0x7F takes one byte and 0x80 two, 0x7FF
  // two and 0x800 three, 0x10000 four.
  for (char32_t ch : {U'\0', U'A', U'\u007F', U'\u0080', U'\u07FF', U'\u0800', U'\uFFFD',
                      U'\U00010000', U'\U0010FFFF'}) {
    const std::string s = encodeUtf8(ch);
    EXPECT_EQ(s.size(), ch < 0x80 ? 1u : ch < 0x800 ? 2u : ch < 0x10000 ? 3u : 4u);
    EXPECT_EQ(utf8SequenceLength(static_cast<uint8_t>(s[0])), static_cast<int>(s.size()));
    size_t pos = 0;
    EXPECT_EQ(decodeUtf8(s, pos), ch);
    EXPECT_EQ(pos, s.size());
  }
  const char* malformed[] = {
      "\x80",             // continuation byte without a lead
      "\xC0\xAF",         // overlong '/'
      "\xE0\x80\xAF",     // overlong, three bytes
      "\xED\xA0\x80",     // surrogate
      "\xF4\x90\x80\x80", // beyond U+10FFFF
      "\xC3",             // truncated
      "\xE2\x94\x41",     // broken by an ASCII byte
  };
  for (const char* m : malformed) {
    const std::string s = m;
    size_t pos = 0;
    EXPECT_FALSE(decodeUtf8(s, pos).has_value()) << s.size();
    // A failed decode moves on by exactly one byte, however long the sequence claimed to be, so a
    // caller's loop ends and picks up again at the next valid lead byte.
    EXPECT_EQ(pos, 1u);
  }
}

}  // namespace
}  // namespace orv

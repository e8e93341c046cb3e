#include "platform/picture/console_font.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/picture/png_image.h"
#include "scratch_fs.h"

namespace orv {
namespace {

// Tiny made-up fonts, each glyph given as its rows of bits (at most 8
// wide), so that every glyph can be told from the others.
using Glyph = std::vector<uint8_t>;

std::string le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
  return s;
}

std::string psf2(int width, int height, const std::vector<Glyph>& glyphs, const std::string& table = "") {
  std::string b = le32(0x864AB572u) + le32(0) + le32(32) + le32(table.empty() ? 0 : 1) +
                  le32(static_cast<uint32_t>(glyphs.size())) + le32(static_cast<uint32_t>(height)) +
                  le32(static_cast<uint32_t>(height)) + le32(static_cast<uint32_t>(width));
  for (const Glyph& g : glyphs)
    for (uint8_t row : g) b += static_cast<char>(row);
  return b + table;
}

std::string psf1(int height, const std::vector<Glyph>& glyphs, const std::vector<uint16_t>& table = {}) {
  std::string b = {'\x36', '\x04', static_cast<char>(table.empty() ? 0 : 2), static_cast<char>(height)};
  for (const Glyph& g : glyphs)
    for (uint8_t row : g) b += static_cast<char>(row);
  for (uint16_t u : table) b += std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
  return b;
}

// Row 0 of a glyph: its bits as a number.
int firstRow(const ConsoleFont& f, uint8_t code) {
  int v = 0;
  for (int x = 0; x < f.width(); ++x) v = v << 1 | f.lit(code, x, 0);
  return v;
}

std::vector<Glyph> numbered(int count) {
  std::vector<Glyph> g;
  for (int i = 0; i < count; ++i) g.push_back({static_cast<uint8_t>(i), 0});
  return g;
}

TEST(ConsoleFont, GlyphsByCodePage437Code) {
  // Without a table the glyphs stand in the code page's order.
  const auto plain = parsePsf(psf1(2, numbered(256)));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->width(), 8);
  EXPECT_EQ(plain->height(), 2);
  EXPECT_EQ(firstRow(*plain, 'A'), 'A');
  EXPECT_EQ(firstRow(*plain, 0x84), 0x84);

  // With one, each code takes the glyph of its character: "ä" is glyph 1
  // (behind a sequence for a + combining diaeresis), "A" glyph 2 (which also
  // serves Greek Alpha); "B" has none and stays blank.
  const std::string utf8Table = std::string("?\xFF") + "\xC3\xA4" + "\xFE" + "a\xCC\x88" + "\xFF" + "A\xCE\x91\xFF";
  const auto mapped = parsePsf(psf2(8, 2, {{0x01, 0}, {0x02, 0}, {0x03, 0}}, utf8Table));
  ASSERT_TRUE(mapped);
  EXPECT_EQ(firstRow(*mapped, '?'), 1);
  EXPECT_EQ(firstRow(*mapped, 0x84), 2);
  EXPECT_EQ(firstRow(*mapped, 'A'), 3);
  EXPECT_EQ(firstRow(*mapped, 'a'), 0) << "a sequence is no single character";
  EXPECT_EQ(firstRow(*mapped, 'B'), 0);

  // The 16-bit table of version 1, sequences after 0xFFFE.
  std::vector<Glyph> two(256, Glyph{0, 0});
  two[0] = {0x0F, 0};
  two[1] = {0xF0, 0};
  std::vector<uint16_t> table = {0x2500, 0xFFFF, 0xFFFE, 0x0041, 0x0300, 0xFFFF};
  table.resize(table.size() + 254, 0xFFFF);
  const auto old = parsePsf(psf1(2, two, table));
  ASSERT_TRUE(old);
  EXPECT_EQ(firstRow(*old, 0xC4), 0x0F);  // ─
  EXPECT_EQ(firstRow(*old, 'A'), 0);

  // Wider than a byte: rows of two bytes, padded.
  const auto wide = parsePsf(psf2(10, 1, {{0xFF}, {0x80}}));
  EXPECT_FALSE(wide) << "a glyph of 10 x 1 takes two bytes, not one";
  std::string tenWide = psf2(10, 1, {});
  tenWide[16] = 1;  // one glyph
  tenWide[20] = 2;  // of two bytes
  tenWide += std::string{'\xFF', '\x40'};
  const auto ten = parsePsf(tenWide);
  ASSERT_TRUE(ten);
  EXPECT_TRUE(ten->lit(0, 7, 0));
  EXPECT_TRUE(ten->lit(0, 9, 0));
  EXPECT_FALSE(ten->lit(0, 8, 0));
  EXPECT_FALSE(ten->lit(0, 10, 0)) << "outside the glyph";
}

TEST(ConsoleFont, DamagedFontsAreRefused) {
  const std::string good = psf2(8, 2, {{1, 0}}, "A\xFF");
  ASSERT_TRUE(parsePsf(good));
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"no font", "#!/bin/sh\n"},
      {"header cut", good.substr(0, 20)},
      {"glyphs cut", good.substr(0, 33)},
      {"table without its end", good.substr(0, good.size() - 1)},
      {"version 1 glyphs cut", psf1(16, numbered(256)).substr(0, 1000)},
      {"no glyphs", psf2(8, 2, {})},
      {"zero wide", psf2(0, 2, {{1, 0}})},
      {"bad UTF-8 in the table", psf2(8, 2, {{1, 0}}, "\xC3\xFF")},
  };
  for (const auto& c : cases) EXPECT_FALSE(parsePsf(c.bytes)) << c.what;
}

TEST(ConsoleFont, LoadsPlainFilesAndRefusesWhatIsNoFont) {
  testing_fs::ScratchDir dir{"font"};
  ASSERT_FALSE(dir.path().empty());
  testing_fs::writeBytes(dir.path() + "/plain.psf", psf1(2, numbered(256)));
  testing_fs::writeBytes(dir.path() + "/text.psf", "kein Font");
  const auto font = loadConsoleFont(dir.path() + "/plain.psf");
  ASSERT_TRUE(font);
  EXPECT_EQ(firstRow(*font, 'Z'), 'Z');
  EXPECT_FALSE(loadConsoleFont(dir.path() + "/text.psf"));
  EXPECT_FALSE(loadConsoleFont(dir.path() + "/missing.psf"));
  EXPECT_FALSE(loadConsoleFont(dir.path()));
}

// Where a glyph of 16 rows lands in the cells of each mode: the 14 rows of
// an EGA or Hercules cell take font rows 1..14, the 8 of a CGA cell every
// second row; the ninth column of a Hercules cell repeats the eighth for
// line graphics only.
TEST(ConsoleFont, TextCellsInThePicture) {
  Glyph a(16, 0), line(16, 0);
  for (int y = 0; y < 16; ++y) a[static_cast<size_t>(y)] = static_cast<uint8_t>(y % 2 ? 0x01 : 0x80);
  line[7] = 0xFF;
  std::vector<Glyph> glyphs(256, Glyph(16, 0));
  glyphs['A'] = a;
  glyphs[0xC4] = line;
  std::string bytes = psf2(8, 16, glyphs);
  const auto font = parsePsf(bytes);
  ASSERT_TRUE(font);

  const struct {
    GraphicsMode mode;
    int firstFontRow, fontRowStep;
  } modes[] = {{GraphicsMode::Ega16, 1, 1}, {GraphicsMode::Hercules, 1, 1}, {GraphicsMode::Cga4, 0, 2}};
  for (const auto& m : modes) {
    GraphicsScreen g(m.mode);
    g.fillBox(0, 0, g.width() - 1, g.height() - 1, 2);
    g.printText(2, 3, "A\xC4", 3);
    const RgbImage img = rgbImageWithText(g, *font);
    ASSERT_EQ(img.width, g.width());
    const int cw = g.cellWidth(), ch = g.cellHeight();
    auto px = [&](int col, int x, int y) {
      return img.pixels[static_cast<size_t>((ch + y) * img.width + (col - 1) * cw + x)];
    };
    const uint32_t ink = g.rgb(3), dark = g.rgb(0);
    for (int y = 0; y < ch; ++y) {
      const int fy = m.firstFontRow + y * m.fontRowStep;
      for (int x = 0; x < cw; ++x) {
        const bool aLit = x < 8 && (fy % 2 ? x == 7 : x == 0);
        EXPECT_EQ(px(3, x, y), aLit ? ink : dark) << static_cast<int>(m.mode) << " A at " << x << "," << y;
        EXPECT_EQ(px(4, x, y), fy == 7 ? ink : dark) << static_cast<int>(m.mode) << " line at " << x << "," << y;
      }
    }
    EXPECT_EQ(img.pixels[0], g.rgb(2)) << "the pixels where no text stands";
  }
}

}  // namespace
}  // namespace orv

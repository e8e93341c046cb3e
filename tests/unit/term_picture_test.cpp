#include <gtest/gtest.h>

#include "platform/terminal/term_gfx_query.h"
#include "platform/terminal/term_kitty.h"
#include "platform/terminal/term_picture.h"
#include "platform/terminal/term_sixel.h"

namespace orv::term {
namespace {

TEST(TermPicture, QueryAnswersChooseThePicture) {
  const struct {
    const char* bytes;
    bool complete, kitty, sixel;
    const char* rest;
    PictureKind kind;
  } cases[] = {
      {"\x1b[?62;4;9;22c", true, false, true, "", PictureKind::Sixel},
      {"\x1b[?1;2c", true, false, false, "", PictureKind::QuarterBlocks},
      {"\x1b[?4;2c", true, false, false, "", PictureKind::QuarterBlocks},  // class 4, no sixel
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;c", true, true, false, "", PictureKind::Kitty},
      {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;4c", true, false, true, "", PictureKind::Sixel},
      {"ab\x1b[?64;4c", true, false, true, "ab", PictureKind::Sixel},  // keys typed meanwhile
      {"\x1b[?62;4", false, false, false, "", PictureKind::QuarterBlocks},
      {"", false, false, false, "", PictureKind::QuarterBlocks},
  };
  for (const auto& c : cases) {
    const PictureReply r = readPictureReply(c.bytes);
    EXPECT_EQ(r.complete, c.complete) << c.bytes + 1;
    EXPECT_EQ(r.kitty, c.kitty) << c.bytes + 1;
    EXPECT_EQ(r.sixel, c.sixel) << c.bytes + 1;
    EXPECT_EQ(r.rest, c.rest) << c.bytes + 1;
    EXPECT_EQ(pictureKindFor(r.complete ? std::optional<PictureReply>(r) : std::nullopt), c.kind) << c.bytes + 1;
  }
  EXPECT_EQ(pictureKindFor(std::nullopt), PictureKind::QuarterBlocks);  // silent terminal
  EXPECT_EQ(chosenPictureKind("braille"), PictureKind::Braille);
  EXPECT_EQ(chosenPictureKind("bunt"), std::nullopt);
  EXPECT_EQ(pictureQuery(false), "\x1b[c");
  EXPECT_EQ(pictureQuery(true).substr(0, 4), "\x1b_Gi");
}

TEST(TermPicture, SixelBandsColoursAndRuns) {
  // 5 x 7: colour 1 in the top row, colour 0 elsewhere; row 6 in the second band.
  IndexedImage img;
  img.width = 5;
  img.height = 7;
  img.pixels.assign(35, 0);
  for (int x = 0; x < 5; ++x) img.pixels[static_cast<size_t>(x)] = 1;
  img.pixels[6 * 5 + 2] = 1;
  img.palette = {0x000000, 0xFFFFFF};
  EXPECT_EQ(sixelImage(img),
            "\x1bP0;1;0q\"1;1;5;7#0;2;0;0;0#1;2;100;100;100"
            "#0!5}$#1!5@-"  // band 1: rows 1-5 (bits 1..5), row 0 (bit 0)
            "#0@@?@@$#1??@"  // band 2: row 6 only, trailing blanks left out
            "\x1b\\");
}

TEST(TermPicture, QuarterBlocksKeepThinLinesAndTextStaysCells) {
  GraphicsScreen g;  // 640 x 350: a cell is 8 x 14 pixels
  g.line(0, 0, 3, 0, 15);      // top left quarter of cell (1, 1)
  g.line(12, 7, 12, 13, 15);   // bottom right quarter of cell (1, 2)
  g.fillBox(16, 0, 23, 13, 4); // cell (1, 3) solid red
  g.printText(2, 1, "A", 14);
  const TextGrid text = textGrid(g);
  const auto cells = cellPicture(g, text, CellPattern::QuarterBlocks);
  EXPECT_EQ(cells[0], (CellPaint{"\u2598", 15, 0}));
  EXPECT_EQ(cells[1], (CellPaint{"\u2597", 15, 0}));
  EXPECT_EQ(cells[2].glyph, " ");
  EXPECT_EQ(cells[2].bg, 4);
  EXPECT_EQ(cells[80], (CellPaint{"A", 14, 0}));
  const auto dots = cellPicture(g, text, CellPattern::Braille);
  EXPECT_EQ(dots[0].glyph, "\u2801");  // the top left dot
  EXPECT_EQ(dots[1].glyph, "\u28A0");  // the right column's two lower dots
  // The image protocols get the picture with the text cells dark.
  GraphicsScreen lit;
  lit.fillBox(0, 0, 639, 349, 15);
  lit.printText(1, 1, "X", 1);
  const IndexedImage img = scaledPicture(lit, textGrid(lit), 80, 25);
  EXPECT_EQ(img.pixels[0], 0);
  EXPECT_EQ(img.pixels[1], 15);
  EXPECT_EQ(img.palette.size(), 16u);
}

TEST(TermPicture, KittyImagesComeInChunks) {
  const std::string small = kittyImage("PNG", 80, 25);
  EXPECT_EQ(small, "\x1b_Ga=T,f=100,t=d,i=1,p=1,q=2,C=1,z=-1,c=80,r=25,m=0;UE5H\x1b\\");
  const std::string big = kittyImage(std::string(4000, 'x'), 80, 25);
  EXPECT_NE(big.find("m=1;"), std::string::npos);
  EXPECT_NE(big.find("\x1b\\\x1b_Gm=0;"), std::string::npos);
}

}  // namespace
}  // namespace orv::term

/*
 * Draws on in-memory graphics screens and reads the result back: mode sizes, colour mapping,
 * clipping, circles, pixel blocks, text cells and a PNG round trip. Figures are mostly judged by
 * the set of lit pixels that litPixels collects, so shape counts there and colour does not. Pixel
 * coordinates start at 0 and text cells at 1, and both corners of a rectangle belong to it. Each
 * test makes its own screens, so nothing carries over between them.
 */
#include "platform/picture/graphics_screen.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/picture/png_image.h"
#include "scratch_fs.h"

namespace orv {
namespace {

// Colour 0 counts as unlit, so a figure has to be drawn in another colour to show up here.
std::set<std::pair<int, int>> litPixels(const GraphicsScreen& g) {
  std::set<std::pair<int, int>> lit;
  for (int y = 0; y < g.height(); ++y)
    for (int x = 0; x < g.width(); ++x)
      if (g.point(x, y) != 0) lit.insert({x, y});
  return lit;
}

TEST(GraphicsScreen, ModesHaveTheirSizesColoursAndTextGrids) {
  const struct {
    GraphicsMode mode;
    int w, h, colours, rows, cols;
  } cases[] = {
      {GraphicsMode::Ega16, 640, 350, 16, 25, 80},
      {GraphicsMode::Hercules, 720, 348, 2, 24, 80},
      {GraphicsMode::EgaMono, 640, 350, 2, 25, 80},
      {GraphicsMode::Cga4, 320, 200, 4, 25, 40},
  };
  for (const auto& c : cases) {
    GraphicsScreen g(c.mode);
    EXPECT_EQ(g.width(), c.w);
    EXPECT_EQ(g.height(), c.h);
    EXPECT_EQ(g.colourCount(), c.colours);
    EXPECT_EQ(g.textRows(), c.rows);
    EXPECT_EQ(g.textCols(), c.cols);
  }
}

TEST(GraphicsScreen, ColoursAreMappedIntoTheModesRange) {
  // In a two-colour mode every colour but 0 is lit: 2 and 15 both show.
  GraphicsScreen herc(GraphicsMode::Hercules);
  herc.pset(1, 1, 15);
  // Keeping just the lowest bit would turn 2 into 0 and lose the pixel, so this case rules out
  // plain masking.
  herc.pset(2, 1, 2);
  herc.pset(3, 1, 0);
  EXPECT_EQ(herc.point(1, 1), 1);
  EXPECT_EQ(herc.point(2, 1), 1);
  EXPECT_EQ(herc.point(3, 1), 0);
  GraphicsScreen cga(GraphicsMode::Cga4);
  cga.pset(0, 0, 7);
  // Masking 7 with 3 and limiting it to 3 give the same answer, so this does not settle which one
  // is used.
  EXPECT_EQ(cga.point(0, 0), 3);
  EXPECT_EQ(cga.rgb(3), 0xFFFFFFu);
  GraphicsScreen ega;
  EXPECT_EQ(ega.rgb(1), 0x0000AAu);
  EXPECT_EQ(ega.rgb(15), 0xFFFFFFu);
}

TEST(GraphicsScreen, DrawingStopsAtEveryEdgeOfTheClip) {
  // Clip (100, 50)-(199, 149); each figure crosses one edge (or the screen's).
  const struct {
    const char* what;
    int x1, y1, x2, y2;
    bool filled;
  } cases[] = {
      {"left", 50, 100, 150, 100, false},   {"right", 150, 90, 260, 90, false},
      {"top", 120, 10, 120, 80, false},     {"bottom", 130, 120, 130, 300, false},
      {"diagonal", 60, 20, 240, 180, false}, {"box over a corner", 150, 30, 250, 100, false},
      {"filled over all", 80, 30, 220, 170, true}, {"off screen", -50, -50, 700, 400, true},
  };
  for (const auto& c : cases) {
    // Both screens are new for each case, since pixels left from an earlier figure would spoil the
    // comparison.
    GraphicsScreen clipped, whole;
    clipped.setClip(199, 149, 100, 50);  // corners in any order
    // The label also picks the figure: after the filled flag, a name starting with "box" draws an
    // outline and the others draw a line.
    if (c.filled) {
      clipped.fillBox(c.x1, c.y1, c.x2, c.y2, 4);
      whole.fillBox(c.x1, c.y1, c.x2, c.y2, 4);
    } else if (std::string(c.what).rfind("box", 0) == 0) {
      clipped.box(c.x1, c.y1, c.x2, c.y2, 4);
      whole.box(c.x1, c.y1, c.x2, c.y2, 4);
    } else {
      // The cut diagonal must light the same pixels as the whole one. Starting afresh from the
      // point where it enters the clip could round its steps differently.
      clipped.line(c.x1, c.y1, c.x2, c.y2, 4);
      whole.line(c.x1, c.y1, c.x2, c.y2, 4);
    }
    // The clipped figure is exactly the unclipped one cut to the clip.
    std::set<std::pair<int, int>> expected;
    for (auto p : litPixels(whole))
      if (p.first >= 100 && p.first <= 199 && p.second >= 50 && p.second <= 149) expected.insert(p);
    EXPECT_EQ(litPixels(clipped), expected) << c.what;
    // Two empty sets would be equal as well, so each case must leave something inside the clip.
    EXPECT_FALSE(expected.empty()) << c.what;
  }
  // A clip reaching past the screen is cut to it; clearing it frees all.
  GraphicsScreen g;
  g.setClip(-10, -10, 5000, 5000);
  g.pset(639, 349, 1);
  g.pset(640, 10, 1);
  EXPECT_EQ(g.point(639, 349), 1);
  // Off the screen point gives -1, which differs from the background's 0.
  EXPECT_EQ(g.point(640, 10), -1);
  g.setClip(10, 10, 20, 20);
  g.pset(5, 5, 1);
  // The clip limits drawing, not reading: (5, 5) lies outside it and still reads 0, not -1.
  EXPECT_EQ(g.point(5, 5), 0);
  g.clearClip();
  g.pset(5, 5, 1);
  EXPECT_EQ(g.point(5, 5), 1);
}

TEST(GraphicsScreen, CirclesAreSymmetricAndFollowTheAspect) {
  // The longer half axis keeps the radius. Up to aspect 1 the height shrinks, 100 * 0.62 = 62;
  // above 1 the width does, 30 / 2.0 = 15. With 40 * 0.01 = 0.4 the height rounds to 0 and a flat
  // line remains.
  const struct {
    int r;
    double aspect;
    int rx, ry;
  } cases[] = {{0, 1.0, 0, 0}, {1, 1.0, 1, 1}, {20, 1.0, 20, 20}, {100, 0.62, 100, 62}, {30, 2.0, 15, 30}, {40, 0.01, 40, 0}};
  for (const auto& c : cases) {
    GraphicsScreen g;
    g.circle(320, 175, c.r, 1, c.aspect);
    const auto lit = litPixels(g);
    ASSERT_FALSE(lit.empty()) << c.r;
    int minX = 9999, maxX = -1, minY = 9999, maxY = -1;
    for (auto [x, y] : lit) {
      // Mirroring about the centre 320 maps x to 2 * 320 - x, so 300 pairs with 340; for y the sum
      // is 2 * 175 = 350.
      EXPECT_TRUE(lit.count({640 - x, y})) << "mirror x of " << x << "," << y << " r " << c.r;
      EXPECT_TRUE(lit.count({x, 350 - y})) << "mirror y of " << x << "," << y << " r " << c.r;
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    EXPECT_EQ(maxX - 320, c.rx) << c.r << " " << c.aspect;
    EXPECT_EQ(320 - minX, c.rx);
    EXPECT_EQ(maxY - 175, c.ry) << c.r << " " << c.aspect;
    EXPECT_EQ(175 - minY, c.ry);
  }
  // The outline is closed: every lit pixel has a lit neighbour on both sides.
  GraphicsScreen g;
  g.circle(100, 100, 50, 1, 0.7);
  for (auto [x, y] : litPixels(g)) {
    int neighbours = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if ((dx || dy) && g.point(x + dx, y + dy) == 1) ++neighbours;
    // Diagonal contact counts. A loose end of a thin line would have a single neighbour.
    EXPECT_GE(neighbours, 2) << x << "," << y;
  }
}

TEST(GraphicsScreen, BlocksComeBackAsTheyWereTaken) {
  GraphicsScreen g;
  // Each of the twelve pixels has its own colour, so swapped rows or columns would show: i = 7
  // lands at (31, 72).
  for (int i = 0; i < 12; ++i) g.pset(30 + i % 3, 70 + i / 3, i);
  const PixelBlock b = g.getBlock(32, 73, 30, 70);
  ASSERT_EQ(b.width, 3);
  ASSERT_EQ(b.height, 4);
  g.putBlock(400, 200, b);
  EXPECT_EQ(g.getBlock(400, 200, 402, 203).pixels, b.pixels);
  // Xor twice gives the background back.
  g.putBlock(500, 100, b, PutAction::Xor);
  g.putBlock(500, 100, b, PutAction::Xor);
  for (uint8_t p : g.getBlock(500, 100, 502, 103).pixels) EXPECT_EQ(p, 0);
  // A put is clipped like any drawing; a block off the screen reads 0.
  g.setClip(0, 0, 400, 201);
  g.putBlock(399, 199, b);
  EXPECT_EQ(g.point(399, 199), b.pixels[0]);
  // The block would cover x 399 to 401 and y 199 to 202. Without the clip this pixel would be 2
  // and the next one checked 9.
  EXPECT_EQ(g.point(401, 199), 0);
  EXPECT_EQ(g.point(399, 202), 0);
  // The block keeps the width asked for, four pixels for x 638 to 641, though the screen ends at
  // 639.
  EXPECT_EQ(g.getBlock(638, 0, 641, 0).pixels, (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(GraphicsScreen, TextSitsInCellsAndAFilledBoxCoversIt) {
  GraphicsScreen g;
  // Only two columns are left, so "C" has no cell, and it must not wrap to the start of row 3.
  g.printText(2, 79, "ABC", 14);
  EXPECT_EQ(g.textAt(2, 79).ch, 'A');
  EXPECT_EQ(g.textAt(2, 80).ch, 'B');
  EXPECT_TRUE(g.textAt(2, 80).used);
  EXPECT_FALSE(g.textAt(3, 1).used);
  g.printText(18, 34, " DIN A5 ", 14);
  g.fillBox(20, 2, 349, 347, 15);  // over the cells of row 18
  EXPECT_FALSE(g.textAt(18, 34).used);
  // This cell shares pixel rows with the box, but column 79 starts at x = 78 * 8 = 624, right of
  // 349.
  EXPECT_TRUE(g.textAt(2, 79).used);  // beyond the box
}

TEST(PngImage, WrittenImagesReadBackPixelForPixel) {
  testing_fs::ScratchDir dir("png");
  ASSERT_FALSE(dir.path().empty());
  GraphicsScreen g;
  g.fillBox(0, 0, 9, 4, 15);
  g.line(0, 0, 9, 4, 1);
  // Inclusive corners make this 10 by 5 pixels, stored row by row, so index 9 is the top right
  // pixel, which the line does not touch.
  const RgbImage img = rgbImage(g, 0, 0, 9, 4);
  ASSERT_EQ(writePng(dir.path() + "/a.png", img), 0);
  RgbImage back;
  ASSERT_TRUE(readPng(dir.path() + "/a.png", back));
  EXPECT_EQ(back, img);
  EXPECT_EQ(back.pixels[0], 0x0000AAu);
  EXPECT_EQ(back.pixels[9], 0xFFFFFFu);
  // A missing directory is reported as an error and not created. Note that writePng gives 0 on
  // success while readPng gives true.
  EXPECT_NE(writePng(dir.path() + "/missing/a.png", img), 0);
}

}  // namespace
}  // namespace orv

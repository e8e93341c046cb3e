/*
 * Maps the graphics screen onto the terminal's cells by integer division, keeping no state between
 * calls. textGrid finds the cells that text occupies, and its result is an input of both picture
 * functions: scaledPicture writes colour 0 under those cells, while cellPicture puts the character
 * itself there and reduces the pixels of each other cell to two colours and a dot pattern.
 */
#include "platform/terminal/term_picture.h"

#include <algorithm>

#include "platform/machine/cp437.h"

namespace orv::term {

namespace {

// Quarter blocks by their lit quarters: bit 0 top left, 1 top right,
// 2 bottom left, 3 bottom right.
constexpr char32_t kQuarters[16] = {U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C',
                                    U'\u259E', U'\u259B', U'\u2597', U'\u259A', U'\u2590', U'\u259C',
                                    U'\u2584', U'\u2599', U'\u259F', U'\u2588'};
// Braille dot bits by column and row of the 2 x 4 dots.
constexpr int kBrailleBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

}  // namespace

TextGrid textGrid(const GraphicsScreen& screen) {
  TextGrid grid;
  for (int r = 1; r <= screen.textRows(); ++r)
    for (int c = 1; c <= screen.textCols(); ++c) {
      const GraphicsScreen::TextCell& cell = screen.textAt(r, c);
      // An unused cell leaves the picture showing. It also spares text already placed: with 50
      // text rows, rows 1 and 2 share terminal row 0, and the later used cell wins.
      if (!cell.used) continue;
      // Wide cells of a 40-column mode take two terminal cells.
      const int tr = (r - 1) * kRows / std::max(screen.textRows(), kRows);
      // With 40 columns perCell is 2, so column 3 starts at terminal column 4, counted from 0, and
      // the loop below blanks column 5. The minimum of 1 is for screens wider than 80 columns.
      const int perCell = std::max(kCols / screen.textCols(), 1);
      const int tc = (c - 1) * perCell;
      if (tr >= kRows || tc >= kCols) continue;
      grid[static_cast<size_t>(tr * kCols + tc)] = TextOnCell{cell.ch, screen.cgaColour(cell.colour)};
      for (int k = 1; k < perCell && tc + k < kCols; ++k)
        grid[static_cast<size_t>(tr * kCols + tc + k)] = TextOnCell{' ', screen.cgaColour(cell.colour)};
    }
  return grid;
}

IndexedImage scaledPicture(const GraphicsScreen& screen, const TextGrid& text, int width, int height) {
  IndexedImage img;
  img.width = width;
  img.height = height;
  img.pixels.resize(static_cast<size_t>(width * height));
  // Pushed in order of colour number, so that a pixel's value is its index here.
  for (int c = 0; c < screen.colourCount(); ++c) img.palette.push_back(screen.rgb(c));
  const auto& px = screen.pixels();
  for (int y = 0; y < height; ++y) {
    // Rounding down keeps sy inside the screen: at double size, y = 399 of 400 reads row 199 of
    // 200.
    const int sy = static_cast<int>(static_cast<long>(y) * screen.height() / height);
    const int row = static_cast<int>(static_cast<long>(y) * kRows / height);
    for (int x = 0; x < width; ++x) {
      const int sx = static_cast<int>(static_cast<long>(x) * screen.width() / width);
      const int col = static_cast<int>(static_cast<long>(x) * kCols / width);
      const bool underText = text[static_cast<size_t>(row * kCols + col)].has_value();
      img.pixels[static_cast<size_t>(y * width + x)] =
          underText ? 0 : px[static_cast<size_t>(sy * screen.width() + sx)];
    }
  }
  return img;
}

std::vector<CellPaint> cellPicture(const GraphicsScreen& screen, const TextGrid& text, CellPattern pattern) {
  const int dotsX = 2, dotsY = pattern == CellPattern::Braille ? 4 : 2;
  std::vector<CellPaint> cells(static_cast<size_t>(kRows * kCols));
  const auto& px = screen.pixels();
  const int w = screen.width(), h = screen.height();
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      CellPaint& out = cells[static_cast<size_t>(r * kCols + c)];
      if (const auto& t = text[static_cast<size_t>(r * kCols + c)]) {
        out.glyph = t->ch == 0 ? std::string(" ") : encodeUtf8(cp437ToUnicode(t->ch));
        out.fg = t->cga;
        out.bg = 0;
        continue;
      }
      // Neighbouring cells share their bounds, so a size that does not divide evenly leaves no gap
      // or overlap. 320 x 200 gives 4 x 8 pixels a cell.
      const int x1 = c * w / kCols, x2 = (c + 1) * w / kCols;
      const int y1 = r * h / kRows, y2 = (r + 1) * h / kRows;
      std::array<int, 16> count{};
      for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) ++count[px[static_cast<size_t>(y * w + x)] & 15];
      int bg = 0;
      // On a tie the lower colour number stays the background.
      for (int k = 1; k < 16; ++k)
        if (count[static_cast<size_t>(k)] > count[static_cast<size_t>(bg)]) bg = k;
      // Stays -1 in a cell of one colour: no dot is tested then, and fg ends up equal to bg.
      int fg = -1;
      for (int k = 0; k < 16; ++k)
        if (k != bg && count[static_cast<size_t>(k)] > 0 && (fg < 0 || count[static_cast<size_t>(k)] > count[static_cast<size_t>(fg)])) fg = k;
      int bits = 0;
      if (fg >= 0)
        for (int dy = 0; dy < dotsY; ++dy)
          for (int dx = 0; dx < dotsX; ++dx) {
            // In a cell of 4 x 8 pixels a braille dot covers 2 x 2 and a quarter block 2 x 4.
            // Pixels of a third colour light a dot too, drawn in fg.
            const int sx1 = x1 + (x2 - x1) * dx / dotsX, sx2 = x1 + (x2 - x1) * (dx + 1) / dotsX;
            const int sy1 = y1 + (y2 - y1) * dy / dotsY, sy2 = y1 + (y2 - y1) * (dy + 1) / dotsY;
            bool lit = false;
            for (int y = sy1; y < sy2 && !lit; ++y)
              for (int x = sx1; x < sx2 && !lit; ++x) lit = px[static_cast<size_t>(y * w + x)] != bg;
            if (lit) bits |= pattern == CellPattern::Braille ? kBrailleBit[dy][dx] : 1 << (dy * 2 + dx);
          }
      out.bg = screen.cgaColour(bg);
      out.fg = fg >= 0 ? screen.cgaColour(fg) : out.bg;
      if (pattern == CellPattern::Braille)
        // An empty pattern would be drawn as a blank by some fonts anyway;
        // a plain blank is sure.
        out.glyph = bits ? encodeUtf8(static_cast<char32_t>(0x2800 + bits)) : std::string(" ");
      else
        out.glyph = encodeUtf8(kQuarters[bits]);
    }
  return cells;
}

}  // namespace orv::term

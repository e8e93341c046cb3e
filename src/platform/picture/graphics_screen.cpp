/*
 * Draws into a framebuffer that holds one colour number per pixel, with a separate grid of
 * character cells beside it. The constructor sizes both from the mode, and no drawing call resizes
 * them. Colour arguments go through mapColour before they are stored, and rgb turns a stored
 * number into a visible colour on request. The pixel drawing shares one clip rectangle that never
 * reaches outside the screen, which keeps the unchecked indexing into pixels_ in bounds. Printed
 * text ignores that clip. A drawing call raises version_ even when clipping dropped all of it.
 */
#include "platform/picture/graphics_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/terminal/term_colours.h"

namespace orv {

namespace {

struct ModeFacts {
  int width, height, cellWidth, cellHeight;
};

ModeFacts factsOf(GraphicsMode mode) {
  switch (mode) {
    case GraphicsMode::Ega16: return {640, 350, 8, 14};
    case GraphicsMode::Hercules: return {720, 348, 9, 14};
    case GraphicsMode::EgaMono: return {640, 350, 8, 14};
    case GraphicsMode::Cga4: return {320, 200, 8, 8};
  }
  return {640, 350, 8, 14};
}

// textAt returns a reference, so positions off the grid need a cell that outlives the call.
const GraphicsScreen::TextCell kNoCell{};

}  // namespace

GraphicsScreen::GraphicsScreen(GraphicsMode mode) : mode_(mode) {
  const ModeFacts f = factsOf(mode);
  width_ = f.width;
  height_ = f.height;
  cellWidth_ = f.cellWidth;
  cellHeight_ = f.cellHeight;
  // The sizes must be set by now, since textRows() and textCols() divide by them. Hercules gets
  // 348 / 14 = 24 rows, and its last 12 pixel lines belong to no cell.
  pixels_.assign(static_cast<size_t>(width_ * height_), 0);
  text_.assign(static_cast<size_t>(textRows() * textCols()), TextCell{});
  clearClip();
}

int GraphicsScreen::colourCount() const {
  switch (mode_) {
    case GraphicsMode::Ega16: return 16;
    case GraphicsMode::Cga4: return 4;
    default: return 2;
  }
}

int GraphicsScreen::mapColour(int colour) const {
  // Not a remainder: 2 % 2 would turn colour 2 dark.
  if (colourCount() == 2) return colour != 0 ? 1 : 0;
  // The second remainder brings negative numbers into range: with 16 colours, -1 gives -1 + 16 =
  // 15.
  return ((colour % colourCount()) + colourCount()) % colourCount();
}

int GraphicsScreen::cgaColour(int colour) const {
  const int c = mapColour(colour);
  switch (mode_) {
    case GraphicsMode::Ega16: return c;
    case GraphicsMode::Cga4: {
      static constexpr int kPalette[4] = {0, 11, 13, 15};  // black, cyan, magenta, white
      return kPalette[c];
    }
    default: return c ? 15 : 0;
  }
}

uint32_t GraphicsScreen::rgb(int colour) const { return term::cgaRgb(cgaColour(colour)); }

double GraphicsScreen::defaultAspect() const {
  // The picture fills a 4:3 tube whatever its pixel count.
  return 4.0 / 3.0 * height_ / width_;
}

void GraphicsScreen::clear() {
  std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
  std::fill(text_.begin(), text_.end(), TextCell{});
  clearClip();
  ++version_;
}

void GraphicsScreen::setClip(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // A rectangle wholly off the screen becomes an empty clip: x from 700 to 800 at width 640 gives
  // 700 to 639, which no pixel passes.
  clipX1_ = std::max(x1, 0);
  clipY1_ = std::max(y1, 0);
  clipX2_ = std::min(x2, width_ - 1);
  clipY2_ = std::min(y2, height_ - 1);
}

void GraphicsScreen::clearClip() {
  clipX1_ = 0;
  clipY1_ = 0;
  clipX2_ = width_ - 1;
  clipY2_ = height_ - 1;
}

void GraphicsScreen::pset(int x, int y, int colour) {
  plot(x, y, static_cast<uint8_t>(mapColour(colour)));
  ++version_;
}

int GraphicsScreen::point(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  return pixels_[static_cast<size_t>(y * width_ + x)];
}

void GraphicsScreen::line(int x1, int y1, int x2, int y2, int colour) {
  const uint8_t c = static_cast<uint8_t>(mapColour(colour));
  // Bresenham; every pixel passes the clip test, which keeps the part of a
  // line inside the clip exactly where the whole line would put it.
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    plot(x1, y1, c);
    if (x1 == x2 && y1 == y2) break;
    // Both tests use the error from before either step, so one pass can move diagonally. From (0,
    // 0) to (3, 1) this plots (0, 0), (1, 0), (2, 1), (3, 1).
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
  ++version_;
}

void GraphicsScreen::box(int x1, int y1, int x2, int y2, int colour) {
  line(x1, y1, x2, y1, colour);
  line(x2, y1, x2, y2, colour);
  line(x2, y2, x1, y2, colour);
  line(x1, y2, x1, y1, colour);
}

void GraphicsScreen::fillBox(int x1, int y1, int x2, int y2, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const uint8_t c = static_cast<uint8_t>(mapColour(colour));
  const int fx1 = std::max(x1, clipX1_), fx2 = std::min(x2, clipX2_);
  const int fy1 = std::max(y1, clipY1_), fy2 = std::min(y2, clipY2_);
  for (int y = fy1; y <= fy2; ++y)
    for (int x = fx1; x <= fx2; ++x) pixels_[static_cast<size_t>(y * width_ + x)] = c;
  // Text printed where the box now lies is painted over, as on the adapter.
  for (int r = 0; r < textRows(); ++r)
    for (int col = 0; col < textCols(); ++col) {
      const int cx1 = col * cellWidth_, cy1 = r * cellHeight_;
      const int cx2 = cx1 + cellWidth_ - 1, cy2 = cy1 + cellHeight_ - 1;
      // Measured against the clipped box, so a cell reaching past the clip keeps its text. With 8
      // x 14 cells, (0, 0)-(15, 13) clears two cells and (0, 0)-(14, 13) only the first.
      if (cx1 >= fx1 && cx2 <= fx2 && cy1 >= fy1 && cy2 <= fy2)
        text_[static_cast<size_t>(r * textCols() + col)] = TextCell{};
    }
  ++version_;
}

void GraphicsScreen::circle(int cx, int cy, int radius, int colour, double aspect) {
  if (radius < 0) return;
  // Written as a negation so that NaN takes the default too, along with zero and negative values.
  if (!(aspect > 0)) aspect = defaultAspect();
  const uint8_t c = static_cast<uint8_t>(mapColour(colour));
  // Half axes along x and y. Radius 100 at the 640 x 350 default of about 0.729 gives a = 100, b =
  // 73.
  const long a = aspect <= 1 ? radius : std::lround(radius / aspect);
  const long b = aspect <= 1 ? std::lround(radius * aspect) : radius;
  // With b at 0 the loops below would plot the centre alone and lose the stroke.
  if (a == 0 || b == 0) {
    // Flattened to a stroke.
    line(static_cast<int>(cx - a), static_cast<int>(cy - b), static_cast<int>(cx + a), static_cast<int>(cy + b), colour);
    return;
  }
  auto plot4 = [&](long x, long y) {
    plot(static_cast<int>(cx + x), static_cast<int>(cy + y), c);
    plot(static_cast<int>(cx - x), static_cast<int>(cy + y), c);
    plot(static_cast<int>(cx + x), static_cast<int>(cy - y), c);
    plot(static_cast<int>(cx - x), static_cast<int>(cy - y), c);
  };
  // Midpoint ellipse, one quadrant mirrored into the other three, so the
  // figure is symmetric about both axes through the centre.
  const double a2 = static_cast<double>(a * a), b2 = static_cast<double>(b * b);
  long x = 0, y = b;
  double dx = 0, dy = 2 * a2 * static_cast<double>(y);
  double d1 = b2 - a2 * static_cast<double>(b) + 0.25 * a2;
  // The flat part of the arc: x moves every time, and y drops only when the midpoint is not inside
  // the ellipse. It ends where dx (2 b² x) reaches dy (2 a² y), as the arc turns steep.
  while (dx < dy) {
    plot4(x, y);
    ++x;
    dx += 2 * b2;
    if (d1 < 0) {
      d1 += dx + b2;
    } else {
      --y;
      dy -= 2 * a2;
      d1 += dx - dy + b2;
    }
  }
  // The steep part steps y instead, so the decision value is computed afresh at (x + 0.5, y - 1).
  // For a = b = 2 the two loops give (0, 2), (1, 2), then (2, 1), (2, 0).
  const double xh = static_cast<double>(x) + 0.5, ym = static_cast<double>(y - 1);
  double d2 = b2 * xh * xh + a2 * ym * ym - a2 * b2;
  while (y >= 0) {
    plot4(x, y);
    --y;
    dy -= 2 * a2;
    if (d2 > 0) {
      d2 += a2 - dy;
    } else {
      ++x;
      dx += 2 * b2;
      d2 += dx - dy + a2;
    }
  }
  ++version_;
}

PixelBlock GraphicsScreen::getBlock(int x1, int y1, int x2, int y2) const {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  PixelBlock b;
  b.width = x2 - x1 + 1;
  b.height = y2 - y1 + 1;
  b.pixels.reserve(static_cast<size_t>(b.width * b.height));
  // Reads past the clip, and the block keeps its full requested size even where it hangs off the
  // screen.
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) b.pixels.push_back(static_cast<uint8_t>(std::max(point(x, y), 0)));
  return b;
}

void GraphicsScreen::putBlock(int x, int y, const PixelBlock& block, PutAction action) {
  for (int j = 0; j < block.height; ++j)
    for (int i = 0; i < block.width; ++i) {
      const int px = x + i, py = y + j;
      if (!inClip(px, py)) continue;
      uint8_t& p = pixels_[static_cast<size_t>(py * width_ + px)];
      const uint8_t v = block.pixels[static_cast<size_t>(j * block.width + i)];
      // Pset stores block values unmapped, so they must already be in this mode's range. For such
      // values a second Xor restores the picture: 5 ^ 3 = 6, 6 ^ 3 = 5.
      p = action == PutAction::Xor ? static_cast<uint8_t>(mapColour(p ^ v)) : v;
    }
  ++version_;
}

void GraphicsScreen::printText(int row, int col, std::string_view text, int colour) {
  if (row < 1 || row > textRows()) return;
  for (unsigned char ch : text) {
    // The column advances even for dropped characters, so text starting left of the screen keeps
    // its place: "AB" at column 0 shows only B, in column 1.
    if (col >= 1 && col <= textCols())
      text_[static_cast<size_t>((row - 1) * textCols() + col - 1)] =
          TextCell{ch, static_cast<uint8_t>(mapColour(colour)), true};
    ++col;
  }
  ++version_;
}

const GraphicsScreen::TextCell& GraphicsScreen::textAt(int row, int col) const {
  if (row < 1 || row > textRows() || col < 1 || col > textCols()) return kNoCell;
  return text_[static_cast<size_t>((row - 1) * textCols() + col - 1)];
}

}  // namespace orv

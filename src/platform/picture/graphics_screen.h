// The graphics screen of the emulated adapters: a framebuffer of colour
// numbers with the drawing operations the editor's pictures need, and a
// grid of text cells printed at character positions (kept apart from the
// pixels, so a terminal can show them as ordinary cells). Pure: a backend
// shows it, a PNG writer stores it.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace orv {

enum class GraphicsMode {
  Ega16,     // 640 x 350, 16 colours
  Hercules,  // 720 x 348, 2 colours
  EgaMono,   // 640 x 350 monochrome
  Cga4,      // 320 x 200, 4 colours
};

// A rectangle of pixels taken from the screen, to be put back anywhere.
struct PixelBlock {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // row by row
};

enum class PutAction { Pset, Xor };

class GraphicsScreen {
 public:
  explicit GraphicsScreen(GraphicsMode mode = GraphicsMode::Ega16);

  GraphicsMode mode() const { return mode_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int colourCount() const;
  // A colour number brought into the mode's range: in the two-colour modes
  // every colour but 0 is lit.
  int mapColour(int colour) const;
  // The 16 CGA colours a mode's colour numbers show as (0..15).
  int cgaColour(int colour) const;
  uint32_t rgb(int colour) const;  // 0xRRGGBB
  // Height over width of a round circle in this mode.
  double defaultAspect() const;

  // Character cells: their size in pixels and how many fit.
  int cellWidth() const { return cellWidth_; }
  int cellHeight() const { return cellHeight_; }
  int textRows() const { return height_ / cellHeight_; }
  int textCols() const { return width_ / cellWidth_; }

  // Everything to colour 0, text cells gone, clipping off.
  void clear();
  // Later drawing only lands inside (x1, y1)-(x2, y2), corners included and
  // in any order; the part outside the screen is dropped.
  void setClip(int x1, int y1, int x2, int y2);
  void clearClip();

  void pset(int x, int y, int colour);
  // Colour at (x, y), -1 outside the screen.
  int point(int x, int y) const;
  void line(int x1, int y1, int x2, int y2, int colour);
  void box(int x1, int y1, int x2, int y2, int colour);
  // A filled box also covers the text cells that lie wholly inside it.
  void fillBox(int x1, int y1, int x2, int y2, int colour);
  // Radius along x for an aspect up to 1, along y above 1 (the other axis is
  // radius times the aspect, or divided by it).
  void circle(int cx, int cy, int radius, int colour, double aspect);
  void circle(int cx, int cy, int radius, int colour) { circle(cx, cy, radius, colour, defaultAspect()); }

  // The screen's pixels in (x1, y1)-(x2, y2); outside the screen they read 0.
  PixelBlock getBlock(int x1, int y1, int x2, int y2) const;
  // Top left corner at (x, y), clipped like every drawing.
  void putBlock(int x, int y, const PixelBlock& block, PutAction action = PutAction::Pset);

  // CP437 text from row and column (1-based) in a colour; what passes the
  // last column is dropped.
  void printText(int row, int col, std::string_view text, int colour);
  struct TextCell {
    uint8_t ch = ' ';
    uint8_t colour = 0;
    bool used = false;
    bool operator==(const TextCell&) const = default;
  };
  const TextCell& textAt(int row, int col) const;

  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Counts every change, so a presenter can tell whether to send again.
  uint64_t version() const { return version_; }

  bool operator==(const GraphicsScreen& other) const {
    return mode_ == other.mode_ && pixels_ == other.pixels_ && text_ == other.text_;
  }

 private:
  bool inClip(int x, int y) const { return x >= clipX1_ && x <= clipX2_ && y >= clipY1_ && y <= clipY2_; }
  void plot(int x, int y, uint8_t c) {
    if (inClip(x, y)) pixels_[static_cast<size_t>(y * width_ + x)] = c;
  }

  GraphicsMode mode_;
  int width_, height_, cellWidth_, cellHeight_;
  int clipX1_ = 0, clipY1_ = 0, clipX2_ = 0, clipY2_ = 0;
  std::vector<uint8_t> pixels_;
  std::vector<TextCell> text_;
  uint64_t version_ = 0;
};

}  // namespace orv

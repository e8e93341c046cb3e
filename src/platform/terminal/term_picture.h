// The graphics screen on a terminal's 80 x 25 cell grid, pure: where its
// text cells fall, the picture scaled for an image protocol (the pixels
// under text left dark, as the adapter prints), and the picture drawn with
// quarter blocks or braille patterns in the cells.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/picture/graphics_screen.h"
#include "platform/machine/video_memory.h"

namespace orv::term {

// Text of the graphics screen by terminal cell (row-major, 80 x 25), with
// the CGA colour of its glyph.
struct TextOnCell {
  uint8_t ch;
  int cga;
};
using TextGrid = std::array<std::optional<TextOnCell>, kRows * kCols>;
TextGrid textGrid(const GraphicsScreen& screen);

// Colour numbers of a picture and the RGB of each.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  std::vector<uint32_t> palette;  // 0xRRGGBB by colour number
};
// The screen scaled to width x height pixels (nearest pixel).
IndexedImage scaledPicture(const GraphicsScreen& screen, const TextGrid& text, int width, int height);

// One terminal cell: its glyph as UTF-8 and its CGA colours.
struct CellPaint {
  std::string glyph = " ";
  int fg = 7;
  int bg = 0;
  bool operator==(const CellPaint&) const = default;
};
enum class CellPattern { QuarterBlocks, Braille };
// 2 x 2 (quarter blocks) or 2 x 4 (braille) dots a cell: the cell's most
// common colour is the background, the next one the dots, and a dot is lit
// when its part of the picture holds any pixel that is not background, so
// that thin lines survive.
std::vector<CellPaint> cellPicture(const GraphicsScreen& screen, const TextGrid& text, CellPattern pattern);

}  // namespace orv::term

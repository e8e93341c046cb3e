// The emulated character screen: 25 rows of 80 cells, two bytes a cell
// (CP437 character, attribute), 160 bytes a row, as the editor expects of
// the colour text segment. Rows and columns are 1-based.
#pragma once
#include <array>
#include <cstdint>

namespace orv {

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr int kRowBytes = kCols * 2;

// Attribute bits: 0-3 foreground, 4-6 background, 7 blink.
constexpr uint8_t makeAttr(int fg, int bg) {
  return static_cast<uint8_t>((fg & 15) | ((bg & 7) << 4) | ((fg & 16) ? 0x80 : 0));
}

struct VideoMemory {
  std::array<uint8_t, kRows * kRowBytes> bytes{};
  // A character beyond CP437 shown in a cell (a UTF-8 document's text);
  // 0 where the cell shows its CP437 byte. Writing the byte clears it.
  std::array<char32_t, kRows * kCols> glyphs{};

  static int offset(int row, int col) { return (row - 1) * kRowBytes + (col - 1) * 2; }
  static int cell(int row, int col) { return (row - 1) * kCols + (col - 1); }
  uint8_t ch(int row, int col) const { return bytes[offset(row, col)]; }
  uint8_t attr(int row, int col) const { return bytes[offset(row, col) + 1]; }
  char32_t glyph(int row, int col) const { return glyphs[cell(row, col)]; }
  void set(int row, int col, uint8_t c, uint8_t a) {
    bytes[offset(row, col)] = c;
    bytes[offset(row, col) + 1] = a;
    glyphs[cell(row, col)] = 0;
  }
  // The cell shows ch; its byte (what rowText and old readers see) is
  // fallback, a CP437 stand-in.
  void setGlyph(int row, int col, char32_t ch, uint8_t fallback, uint8_t a) {
    bytes[offset(row, col)] = fallback;
    bytes[offset(row, col) + 1] = a;
    glyphs[cell(row, col)] = ch;
  }
  bool operator==(const VideoMemory&) const = default;
};

// Hardware cursor: position, visibility and shape in scan lines 0..7.
struct CursorState {
  int row = 1;
  int col = 1;
  bool visible = false;
  int startLine = 6;
  int endLine = 7;
  bool operator==(const CursorState&) const = default;
};

}  // namespace orv

// Text-mode drawing in the style the editor was designed for: set the
// colours, position, print. Everything lands in VideoMemory; a backend
// presents it later.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/video_memory.h"

namespace orv {

// Whole rows of cells as a box found them, to be given back when it closes:
// the bytes (160 a row) and the characters beyond CP437 that cells showed.
struct SavedRows {
  std::string cells;
  std::vector<char32_t> glyphs;
  bool operator==(const SavedRows&) const = default;
};

// A row as a terminal shows it, in UTF-8: each cell its glyph or its CP437
// character (tab, LF and CR are glyphs there too). For tests and logs.
std::string shownRow(const VideoMemory& video, int row);

class Screen {
 public:
  VideoMemory video;
  CursorState cursor;

  // fg 0..15, +16 = blinking; bg 0..7 (higher bits ignored).
  void color(int fg, int bg) { fg_ = fg; bg_ = bg; }
  int fg() const { return fg_; }
  int bg() const { return bg_; }
  uint8_t attr() const { return makeAttr(fg_, bg_); }

  void locate(int row, int col) { cursor.row = row; cursor.col = col; }
  // Writes CP437 bytes at the cursor and advances it; output past column 80
  // or outside rows 1..25 is dropped (there is no wrapping).
  void print(std::string_view text);
  void printAt(int row, int col, std::string_view text) { locate(row, col); print(text); }
  void putChar(int row, int col, uint8_t c);
  // A character beyond CP437 in the current colours; fallback is the byte
  // the cell holds for readers of CP437 (a "?" or a stand-in).
  void putGlyph(int row, int col, char32_t ch, uint8_t fallback = '?');
  // Fills the screen with blanks in the current colours; cursor to 1,1.
  void cls();
  // Blank rectangle in the current foreground on background bg.
  void fill(int fromRow, int toRow, int fromCol, int toCol, uint8_t c, uint8_t attribute);

  void showCursor(bool on) { cursor.visible = on; }
  void setCursorShape(int startLine, int endLine) {
    cursor.startLine = startLine;
    cursor.endLine = endLine;
  }

  uint8_t charAt(int row, int col) const { return video.ch(row, col); }
  uint8_t attrAt(int row, int col) const { return video.attr(row, col); }
  // Row text as CP437 bytes (80 characters).
  std::string rowText(int row) const;
  // The row as it is shown, in UTF-8 (see shownRow).
  std::string rowShown(int row) const { return shownRow(video, row); }

  SavedRows saveRows(int fromRow, int toRow) const;
  // Puts saved rows back from row on (rows past the screen are dropped).
  void restoreRows(const SavedRows& rows, int row);

 private:
  int fg_ = 7;
  int bg_ = 0;
};

}  // namespace orv

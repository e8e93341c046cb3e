#include "platform/machine/screen.h"

#include <algorithm>

#include "platform/machine/cp437.h"

namespace orv {

void Screen::print(std::string_view text) {
  for (char c : text) {
    if (cursor.row >= 1 && cursor.row <= kRows && cursor.col >= 1 && cursor.col <= kCols)
      video.set(cursor.row, cursor.col, static_cast<uint8_t>(c), attr());
    ++cursor.col;
  }
}

void Screen::putChar(int row, int col, uint8_t c) {
  if (row >= 1 && row <= kRows && col >= 1 && col <= kCols) video.set(row, col, c, attr());
}

void Screen::putGlyph(int row, int col, char32_t ch, uint8_t fallback) {
  if (row >= 1 && row <= kRows && col >= 1 && col <= kCols) video.setGlyph(row, col, ch, fallback, attr());
}

void Screen::cls() {
  fill(1, kRows, 1, kCols, ' ', attr());
  locate(1, 1);
}

void Screen::fill(int fromRow, int toRow, int fromCol, int toCol, uint8_t c, uint8_t attribute) {
  for (int r = std::max(fromRow, 1); r <= std::min(toRow, kRows); ++r)
    for (int col = std::max(fromCol, 1); col <= std::min(toCol, kCols); ++col)
      video.set(r, col, c, attribute);
}

std::string Screen::rowText(int row) const {
  std::string s(kCols, ' ');
  for (int c = 1; c <= kCols; ++c) s[c - 1] = static_cast<char>(video.ch(row, c));
  return s;
}

SavedRows Screen::saveRows(int fromRow, int toRow) const {
  if (fromRow < 1) fromRow = 1;
  if (toRow > kRows) toRow = kRows;
  if (toRow < fromRow) return {};
  SavedRows saved;
  saved.cells.assign(video.bytes.begin() + VideoMemory::offset(fromRow, 1),
                     video.bytes.begin() + VideoMemory::offset(toRow, 1) + kRowBytes);
  saved.glyphs.assign(video.glyphs.begin() + VideoMemory::cell(fromRow, 1),
                      video.glyphs.begin() + VideoMemory::cell(toRow, 1) + kCols);
  return saved;
}

void Screen::restoreRows(const SavedRows& rows, int row) {
  if (row < 1 || row > kRows) return;
  const size_t start = static_cast<size_t>(VideoMemory::offset(row, 1));
  const size_t bytes = std::min(rows.cells.size(), video.bytes.size() - start);
  std::copy_n(rows.cells.begin(), bytes, video.bytes.begin() + static_cast<std::ptrdiff_t>(start));
  const size_t first = static_cast<size_t>(VideoMemory::cell(row, 1));
  const size_t cells = std::min(bytes / 2, video.glyphs.size() - first);
  for (size_t i = 0; i < cells; ++i) video.glyphs[first + i] = i < rows.glyphs.size() ? rows.glyphs[i] : 0;
}

std::string shownRow(const VideoMemory& video, int row) {
  std::string out;
  if (row < 1 || row > kRows) return out;
  for (int c = 1; c <= kCols; ++c) {
    const char32_t g = video.glyph(row, c);
    out += encodeUtf8(g != 0 ? g : cp437ToUnicode(video.ch(row, c)));
  }
  return out;
}

}  // namespace orv

// A dialog's box: the rectangle of screen cells it covers, the blank column
// on either side of its frame included. The frame is drawn from it and the
// close box and the buttons are placed in it, and their click zones come
// from the same places, so that what is drawn and what takes a click cannot
// drift apart.
#pragma once

namespace orv {

struct Box {
  int top = 0, left = 0, width = 0, height = 0;

  constexpr int bottom() const { return top + height - 1; }
  constexpr int right() const { return left + width - 1; }
  // A part of the box, placed from its top left cell (0, 0).
  constexpr Box part(int row, int col, int w, int h = 1) const { return {top + row, left + col, w, h}; }
  // The close box "[\xF0]" in the top border, behind the corner and one line.
  constexpr Box closeBox() const { return part(0, 3, 3); }
};

// The box of a message frame in the rows from row on, text columns wide:
// the text goes in from column 6 of its middle row.
constexpr Box messageBox(int row, int textWidth, int height = 3) { return {row, 4, textWidth + 4, height}; }

}  // namespace orv

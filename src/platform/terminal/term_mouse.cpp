#include "platform/terminal/term_mouse.h"

#include <curses.h>

#include <algorithm>

namespace orv::term {

namespace {

struct ButtonBits {
  int bit;  // driver bit: 1 left, 2 right, 4 middle
  uint32_t pressed, released, clicks;
};

const ButtonBits kButtons[] = {
    {1, BUTTON1_PRESSED, BUTTON1_RELEASED, BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON1_TRIPLE_CLICKED},
    {2, BUTTON3_PRESSED, BUTTON3_RELEASED, BUTTON3_CLICKED | BUTTON3_DOUBLE_CLICKED | BUTTON3_TRIPLE_CLICKED},
    {4, BUTTON2_PRESSED, BUTTON2_RELEASED, BUTTON2_CLICKED | BUTTON2_DOUBLE_CLICKED | BUTTON2_TRIPLE_CLICKED},
};

}  // namespace

void MouseTracker::apply(int row, int col, uint32_t bstate) {
  settle();
  // Outside the 80 x 25 screen of a larger terminal nothing is pressed:
  // clamped onto row 25 or column 80 a click would run a key-line command
  // or scroll. A button let go out there is still let go.
  if (row < 0 || row > 24 || col < 0 || col > 79) {
    for (const ButtonBits& b : kButtons)
      if (bstate & b.released) state_.buttons &= ~b.bit;
    return;
  }
  state_.x = col * 8;
  state_.y = row * 8;
  for (const ButtonBits& b : kButtons) {
    if (bstate & b.pressed) state_.buttons |= b.bit;
    if (bstate & b.released) state_.buttons &= ~b.bit;
    if (bstate & b.clicks) {
      state_.buttons |= b.bit;
      transient_ |= b.bit;
    }
  }
  // Motion keeps whatever is held: the press came in an earlier report.
}

void MouseTracker::settle() {
  state_.buttons &= ~transient_;
  transient_ = 0;
}

}  // namespace orv::term

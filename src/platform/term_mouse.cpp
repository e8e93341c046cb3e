/*
 * Folds curses mouse reports into one driver state: apply() sets position and held buttons,
 * settle() lifts those that came as whole clicks.
 */
#include "platform/term_mouse.h"

#include <curses.h>

#include <algorithm>

namespace orv::term {

namespace {

struct ButtonBits {
  int bit;  // driver bit: 1 left, 2 right, 4 middle
  uint32_t pressed, released, clicks;
};

// Curses numbers middle 2 and right 3, so these rows cross over.
const ButtonBits kButtons[] = {
    {1, BUTTON1_PRESSED, BUTTON1_RELEASED, BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON1_TRIPLE_CLICKED},
    {2, BUTTON3_PRESSED, BUTTON3_RELEASED, BUTTON3_CLICKED | BUTTON3_DOUBLE_CLICKED | BUTTON3_TRIPLE_CLICKED},
    {4, BUTTON2_PRESSED, BUTTON2_RELEASED, BUTTON2_CLICKED | BUTTON2_DOUBLE_CLICKED | BUTTON2_TRIPLE_CLICKED},
};

}  // namespace

void MouseTracker::apply(int row, int col, uint32_t bstate) {
  settle();
  // Column 100 is held to 79, giving x = 632.
  state_.x = std::clamp(col, 0, 79) * 8;
  state_.y = std::clamp(row, 0, 24) * 8;
  for (const ButtonBits& b : kButtons) {
    if (bstate & b.pressed) state_.buttons |= b.bit;
    if (bstate & b.released) state_.buttons &= ~b.bit;
    // A click includes its release, so transient_ leaves it to settle() to lift.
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

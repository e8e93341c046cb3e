// Mouse reports of the terminal turned into the state a PC mouse driver
// reports: position in the 640 x 200 space and the buttons held. The
// terminal reports changes only, so the held buttons are tracked here.
#pragma once
#include <cstdint>

#include "platform/machine/backend.h"

namespace orv::term {

class MouseTracker {
 public:
  // One report: 0-based cell and the curses button state bits.
  void apply(int row, int col, uint32_t bstate);
  // A click report (press and release in one) shows the button as held
  // until the next poll; then it is let go.
  void settle();
  const MouseState& state() const { return state_; }
  void reset() { state_ = MouseState{}; transient_ = 0; }

 private:
  MouseState state_;
  int transient_ = 0;
};

}  // namespace orv::term

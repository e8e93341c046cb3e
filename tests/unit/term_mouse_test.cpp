#include <gtest/gtest.h>

#include "platform/terminal/term_mouse.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace orv::term {
namespace {

TEST(TermMouse, ReportsBecomeDriverStateStepByStep) {
  struct Step {
    int row, col;
    uint32_t bstate;
    bool settle;  // a poll begins before the report
    int x, y, buttons;
  } steps[] = {
      {0, 0, BUTTON1_PRESSED, false, 0, 0, 1},
      {4, 9, REPORT_MOUSE_POSITION, false, 72, 32, 1},  // drag keeps the press
      {4, 9, REPORT_MOUSE_POSITION, true, 72, 32, 1},
      {6, 10, BUTTON1_RELEASED, false, 80, 48, 0},
      {24, 79, BUTTON3_PRESSED, false, 632, 192, 2},
      {24, 79, BUTTON1_PRESSED, false, 632, 192, 3},
      {30, 120, REPORT_MOUSE_POSITION, false, 632, 192, 3},  // beyond 80 x 25: stays at the edge
      {1, 1, BUTTON3_RELEASED | BUTTON1_RELEASED, false, 8, 8, 0},
      {2, 3, BUTTON1_CLICKED, false, 24, 16, 1},  // a click shows as a press ...
      {2, 3, 0, true, 24, 16, 0},                // ... until the next poll
  };
  MouseTracker tracker;
  int n = 0;
  for (const Step& s : steps) {
    if (s.settle) tracker.settle();
    if (s.bstate || !s.settle) tracker.apply(s.row, s.col, s.bstate);
    const MouseState& m = tracker.state();
    EXPECT_EQ(m.x, s.x) << "step " << n;
    EXPECT_EQ(m.y, s.y) << "step " << n;
    EXPECT_EQ(m.buttons, s.buttons) << "step " << n;
    ++n;
  }
}

// A larger terminal: presses and clicks below or right of the screen never
// reach it (clamped, they would hit the key lines or the scroll bar).
TEST(TermMouse, PressesOutsideTheScreenAreIgnored) {
  struct Case {
    int row, col;
    uint32_t bstate;
  } cases[] = {
      {25, 40, BUTTON1_PRESSED}, {30, 60, BUTTON1_CLICKED}, {10, 80, BUTTON1_PRESSED},
      {3, 150, BUTTON3_CLICKED}, {40, 100, BUTTON1_PRESSED},
  };
  for (const Case& c : cases) {
    MouseTracker tracker;
    tracker.apply(c.row, c.col, c.bstate);
    EXPECT_EQ(tracker.state().buttons, 0) << c.row << "," << c.col;
    EXPECT_EQ(tracker.state().y, 0) << c.row << "," << c.col;
  }
  // Held inside and let go outside: released.
  MouseTracker tracker;
  tracker.apply(23, 10, BUTTON1_PRESSED);
  tracker.apply(27, 10, BUTTON1_RELEASED);
  EXPECT_EQ(tracker.state().buttons, 0);
  EXPECT_EQ(tracker.state().y, 23 * 8);
}

}  // namespace
}  // namespace orv::term

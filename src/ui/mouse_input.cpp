/*
 * Turns a held mouse button into a key press by way of the screen cell under the pointer.
 */
#include "ui/mouse_input.h"

#include <algorithm>

#include "ui/click_zones.h"

namespace orv {

namespace {

constexpr double kDialogPause = 0.2;

}  // namespace

KeyPress pollMouse(EditorState& s) {
  const MouseState m = s.machine.backend.mouse();
  if (m.buttons == 0) return {};
  // Cells are 8 units high, so y 0 to 7 gives row 1 and y 8 gives row 2.
  const int row = std::clamp(m.y / 8 + 1, 1, kRows);
  const int col = std::clamp(m.x / 8 + 1, 1, kCols);
  KeyPress press = clickAt(s, row, col);
  if (s.helpTopic != kMainScreenContext) s.machine.backend.pause(kDialogPause);
  return press;
}

KeyPress clickAt(EditorState& s, int row, int col) {
  KeyPress press;
  if (s.helpTopic == kMainScreenContext) {
    if (s.hooks.mainScreenClick) s.hooks.mainScreenClick(s, press.key, row, col);
  } else if (std::optional<KeyPress> hit = hitZone(s, s.clickZones, row, col)) {
    press = std::move(*hit);
  }
  // An empty press stays unmarked, like the one for no button.
  press.fromMouse = !press.empty();
  return press;
}

}  // namespace orv

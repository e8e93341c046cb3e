// What one wait for input gives, and the click zones a dialog declares: the
// data both sides share. The zones are built and hit-tested in ui/.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/keys.h"

namespace orv {

struct EditorState;

// The key, and where a click picked something (a file name, a ruler column,
// a table cell), that pick as its own field.
struct KeyPress {
  KeyCode key;
  std::string pick;                 // text read off the screen: a file name, a table cell
  bool fromMouse = false;           // the press is a translated click
  std::optional<int> pickedNumber;  // a ruler column, a character of the ASCII table
  bool empty() const { return key.empty() && pick.empty() && !pickedNumber; }
};

// Rows count from the top of the screen, from the first row of the windows
// that move with the status line, or from the ruler row.
enum class RowBase { Screen, Window, Ruler };

// A rectangle of cells and what a click there gives. An empty press means
// the click hit the zone but gives nothing.
struct ClickZone {
  RowBase base = RowBase::Screen;
  int fromRow = 0, toRow = 0;  // relative to the base
  int fromCol = 0, toCol = 0;
  std::function<KeyPress(EditorState&, int row, int col)> press;
};
using ClickZones = std::vector<ClickZone>;

}  // namespace orv

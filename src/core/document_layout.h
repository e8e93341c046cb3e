// The layout a document carries in its file (margins, print settings, tab
// stops) and whether a save writes it.
#pragma once
#include <array>
#include <string>

namespace orv {

struct DocumentLayout {
  int leftMargin = 0;
  int rightMargin = 0;
  int topMargin = 0;
  int linesPerPage = 60;
  int paperType = 1;
  std::string printerPort = "LPT1:";
  std::array<int, 16> tabStops{};  // 1..15 used, ruler positions, 0 ends the list
  std::string rulerLine;           // 80 characters, code 18 at tab stops
  // A save writes the layout line ("J" in the layout question). A load sets
  // it by whether the file had one; a new document is saved with it.
  bool saveLayout = true;
};

}  // namespace orv

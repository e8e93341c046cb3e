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
  // "J": saved with its layout line; empty for a new document, which counts
  // as "J" when it is saved (a load sets "J" or "N").
  std::string saveLayout;
};

}  // namespace orv

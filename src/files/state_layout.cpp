/*
 * Copies the same nine layout fields between the editor state and a DocumentLayout, one function
 * for each direction. A field added to only one of them would be lost between saving and loading.
 */
#include "files/state_layout.h"

#include <algorithm>

namespace orv {

DocumentLayout layoutOf(const EditorState& s) {
  DocumentLayout l;
  l.leftMargin = s.leftMargin;
  l.rightMargin = s.rightMargin;
  l.topMargin = s.topMargin;
  l.linesPerPage = s.linesPerPage;
  l.paperType = s.paperType;
  l.printerPort = s.printerPort;
  std::copy(s.tabStops.begin(), s.tabStops.end(), l.tabStops.begin());
  l.rulerLine = s.rulerLine;
  l.saveLayout = s.saveLayout;
  return l;
}

void setLayout(EditorState& s, const DocumentLayout& l) {
  s.leftMargin = l.leftMargin;
  s.rightMargin = l.rightMargin;
  s.topMargin = l.topMargin;
  s.linesPerPage = l.linesPerPage;
  s.paperType = l.paperType;
  s.printerPort = l.printerPort;
  // Copied element by element, here and in layoutOf, so both arrays need the same number of tab
  // stops.
  std::copy(l.tabStops.begin(), l.tabStops.end(), s.tabStops.begin());
  s.rulerLine = l.rulerLine;
  s.saveLayout = l.saveLayout;
}

}  // namespace orv

/*
 * Switches the main screen between its two arrangements; the text window keeps 20 rows in both,
 * 4..23 or 2..21.
 */
#include "core/editor_state.h"

namespace orv {

void setStatusPosition(EditorState& s, bool atTop) {
  s.rows.statusAtTop = atTop;
  s.rows.status = atTop ? 2 : 23;
  s.rows.ruler = atTop ? 3 : 22;
  s.rows.firstText = atTop ? 4 : 2;
  s.rows.lastText = atTop ? 23 : 21;
  s.ruler.markChar = atTop ? "\xDF" : "\xDC";  // upper or lower half block
  s.ruler.fill = atTop ? "~" : ".";
}

}  // namespace orv

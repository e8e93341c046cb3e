#include "edit/editing.h"
#include "ui/window_services.h"

namespace orv {

// A full text (lineCount = maxLines) never grows: every operation that would
// need another line - Enter, inserting an empty line, a wrap that carries
// text past the last line or inserts the empty line behind a paragraph, a
// join whose re-wrap needs one - asks the text's roomFor first and, when
// there is no room, is refused before it changes anything, with this box.
// Typing that would need such a wrap takes the typed character back. So no
// line is ever pushed out of the text or beyond the array. The same holds
// for the memory budget: what would pass it is refused before anything
// changes.
void showTextTooLong(EditorState& s) {
  showError(s, "  Der Text ist zu lang  -- Taste dr\x81" "cken --  ");
}

}  // namespace orv

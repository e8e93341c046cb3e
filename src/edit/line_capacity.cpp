#include <string>

#include "edit/editing.h"
#include "ui/window_services.h"

namespace orv {

// A full text (lineCount = maxLines) never grows: every operation that would
// need another line - Enter, inserting an empty line, a wrap that carries
// text past the last line or inserts the empty line behind a paragraph, a
// join whose re-wrap needs one - asks here first and, when there is no room,
// is refused before it changes anything, with the text-too-long box. Typing
// that would need such a wrap takes the typed character back. So no line is
// ever pushed out of the text or beyond the array.
bool roomForLines(const EditorState& s, int32_t count) {
  return count <= 0 || s.buffer.lineCount + count <= s.buffer.maxLines();
}

void showTextTooLong(EditorState& s) {
  showError(s, "  Der Text ist zu lang  -- Taste dr\x81" "cken --  ");
}

}  // namespace orv

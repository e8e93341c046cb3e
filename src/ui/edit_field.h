// The short entry field for numbers and one-letter choices (print settings,
// margins, the preview's first page).
#pragma once
#include <string>

#include "core/editor_state.h"

namespace orv {

struct EditFieldResult {
  std::string value;       // empty after Esc
  bool cancelled = false;  // Esc (or a click on the close box)
};

// Edits value in place at (row, column), at most length characters, each
// from allowed. A field at row 8 is drawn in the dialog input colours, any
// other in the status colours. Enter ends with the value (possibly empty,
// after Del or Backspace), Esc with an empty value; the help key shows the
// manual and the field again; other keys are ignored.
EditFieldResult editField(EditorState& s, int row, int column, int length, const std::string& value,
                          const std::string& allowed);

}  // namespace orv

// Replacing occurrences of the search term from the cursor to the end of
// the text, with or without a question for each.
#pragma once
#include "core/editor_state.h"

namespace orv {

enum class ReplaceResult { Replaced, TooLong };

// Replaces the occurrence of the term that starts at the cursor and
// re-wraps the line when it grew too long. The cursor goes to the last
// character of the inserted text, wherever the wrap carried it, so that
// the next search starts behind it. When the replacement or its wrap does
// not fit into the text, nothing changes.
ReplaceResult replaceAtCursor(EditorState& s);
// The window "S U C H E N  und  E R S E T Z E N" and the replace run.
void replaceDialog(EditorState& s);
// Clicks while the window asks whether to ask for each occurrence, and
// while that question stands on the ruler row.
ClickZones replaceModeZones();
ClickZones replaceQuestionZones();

}  // namespace orv

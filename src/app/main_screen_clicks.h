// The clicks of the main screen itself: the key line and the status
// buttons give their keys, a click in the text places the cursor, the scroll
// bar moves the window and a margin marker in the ruler can be dragged.
#pragma once
#include "core/editor_state.h"

namespace orv {

void mainScreenClick(EditorState& s, KeyCode& key, int row, int col);

}  // namespace orv

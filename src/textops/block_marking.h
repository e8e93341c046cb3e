// Marking line blocks with the mark key and with Shift+Down / Shift+Up.
#pragma once
#include "core/editor_state.h"

namespace orv {

void toggleBlockMark(EditorState& s);
void extendBlockDown(EditorState& s);
void shrinkBlockUp(EditorState& s);

}  // namespace orv

// The window "Block-Informationen": first and last line and the number of
// lines of the block, until a key is pressed.
#pragma once
#include "core/editor_state.h"

namespace orv {

// Called with a marked block.
void showBlockInfo(EditorState& s);

}  // namespace orv

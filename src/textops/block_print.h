// Printing the block with the settings of the print dialog.
#pragma once
#include "core/editor_state.h"

namespace orv {

// Called with a marked block.
void printBlock(EditorState& s);

}  // namespace orv

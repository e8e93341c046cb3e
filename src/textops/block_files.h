// Loading a file into the text as a new block, and saving the block as a
// file, through the document loader and saver.
#pragma once
#include "core/editor_state.h"

namespace orv {

// Asks for the file; its lines go in front of the cursor line, marked as
// the block, with the cursor on the first of them.
void loadBlock(EditorState& s);
// Called with a marked block; asks for the name (and a password).
void saveBlock(EditorState& s);

}  // namespace orv

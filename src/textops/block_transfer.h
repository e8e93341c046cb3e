// Copying, moving and deleting the marked block, with the cursor and window
// rules that go with them. The callers have checked that a block is marked.
#pragma once
#include "core/editor_state.h"

namespace orv {

// Inserts a copy of the block at the cursor line; the copy becomes the
// block. Refused with a message, nothing changed, when it does not fit.
void copyBlock(EditorState& s);
// Moves the block in front of the cursor line (behind it when the cursor is
// directly below the block). Refused when the cursor is inside the block.
void moveBlock(EditorState& s);
// The move itself, without the refusal: also places a loaded block.
void moveBlockToCursor(EditorState& s);
void deleteBlock(EditorState& s);
// Puts the cursor row back into the text window, moving topLine with it.
void keepCursorInWindow(EditorState& s);

}  // namespace orv

#pragma once
#include "core/editor_state.h"

namespace orv {

[[noreturn]] void mainLoop(EditorState& s);
// One pass of the loop body for a key already in lastKey.
void handleKey(EditorState& s);
void dispatchCommand(EditorState& s);
void handleModalKey(EditorState& s);
void dosShell(EditorState& s);
// The seven keyboard traps (15..21).
void runHotKey(EditorState& s, int trap);

}  // namespace orv

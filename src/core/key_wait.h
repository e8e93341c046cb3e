// The one wait for input that the main loop and every dialog use. It polls
// the keyboard, the mouse and the clock event, runs the hot keys while they
// are on, and acts on hang-up and termination.
#pragma once
#include "core/editor_state.h"

namespace orv {

// Returns the next key, or an empty KeyCode when none arrived within a short
// wait (the callers loop). Hot keys that are on are handled here and yield
// an empty KeyCode.
KeyCode readKey(EditorState& s);
// Polls the mouse for the current screen context; may return a key.
KeyCode pollMouse(EditorState& s);
// Blocks until a key from the keyboard or the mouse arrives.
KeyCode waitForKey(EditorState& s);
// Blocks until a keyboard key arrives (mouse clicks ignored).
KeyCode waitForKeyboard(EditorState& s);
// Runs the clock event when it is due.
void serviceClock(EditorState& s);

}  // namespace orv

// The one wait for input that the main loop and every dialog use. It polls
// the keyboard, the mouse and the clock event, runs the hot keys while they
// are on, and acts on hang-up and termination.
#pragma once
#include "core/editor_state.h"

namespace orv {

// Returns the next key, or an empty KeyCode when none arrived within a short
// wait (the callers loop). Keyboard keys come first; without one, a held
// mouse button is translated for the current screen context (which may act
// on the main screen and give no key). Hot keys that are on are handled
// here and yield an empty KeyCode.
KeyCode readKey(EditorState& s);
// Blocks until a key from the keyboard or the mouse arrives.
KeyCode waitForKey(EditorState& s);
// Blocks until a keyboard key arrives (mouse clicks ignored).
KeyCode waitForKeyboard(EditorState& s);
// Date and time in the top row.
void clockEvent(EditorState& s);
// Runs the clock event when it is due.
void serviceClock(EditorState& s);
// The terminal is gone or the system asks the editor to end: every loop
// that reads input itself ends the program through this (TerminalLost,
// which the app layer answers).
[[noreturn]] void endOnSignal(EditorState& s);

}  // namespace orv

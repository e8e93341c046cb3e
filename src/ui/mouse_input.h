// The mouse: a click becomes the key that the screen under the pointer would
// get from the keyboard for the same action. The open dialog's zones (its
// DialogScope installs them) decide; the main screen's own clicks belong to
// the app layer, which installs them as a hook (app/main_screen_clicks).
#pragma once
#include "core/editor_state.h"

namespace orv {

// Reads the buttons; a press is translated by clickAt, and an empty press
// comes back when the click hits no zone. Outside the main screen it then
// pauses 0.2 seconds, so that one click is not read twice and a held button
// repeats at that pace.
KeyPress pollMouse(EditorState& s);
// Translates a click at the screen cell (row, col), both 1-based.
KeyPress clickAt(EditorState& s, int row, int col);

}  // namespace orv

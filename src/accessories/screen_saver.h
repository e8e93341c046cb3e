// The screen saver: after the configured idle time the clock event replaces
// the screen by random dots, circles and lines with a wipe every few
// seconds, until a key is pressed; then everything is as it was.
#pragma once
#include <cstdint>

#include "core/editor_state.h"

namespace orv {

// The idle test of the clock event: on when screenSaverMinutes > 0 and no
// key came for longer than that (measured on the steady clock).
bool screenSaverDue(const EditorState& s);
// The clock event's part: runs the saver when it is due, and counts its
// end as a key.
void screenSaverTick(EditorState& s);
// Runs until a key is pressed (the key is consumed; the mouse does not end
// it). The screen, its colours and the cursor come back exactly. seed
// fixes the random numbers; by default they come from the clock.
void runScreenSaver(EditorState& s, int textWidth);
void runScreenSaver(EditorState& s, int textWidth, uint64_t seed);

}  // namespace orv

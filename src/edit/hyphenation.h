// Hyphenation in the word wrap: Alt+S switches it for the session, the
// line "SILBENTRENNUNG: J" of the configuration starts it on. The German
// patterns are read the first time it goes on, never at a start without it.
#pragma once
#include "core/editor_state.h"

namespace orv {

// Once the configuration is read: on as Alt+S left it before a restart,
// else as configured (off where the patterns are not installed).
void startHyphenation(EditorState& s);
// Alt+S. Without the patterns a box says so and nothing changes.
void toggleHyphenation(EditorState& s);

}  // namespace orv

// Alt+1 .. Alt+0: one of ten configured programs is run through a batch
// file, after which the start script starts the editor again.
#pragma once
#include "core/editor_state.h"

namespace orv {

// The number of the entry (1..9, 0) an Alt+digit key names, or -1.
int launcherEntryOf(const KeyCode& key);
void launchProgram(EditorState& s, const KeyCode& key);

}  // namespace orv

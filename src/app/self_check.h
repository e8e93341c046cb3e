// Compares the sizes of the program file and the manual with the sizes
// seen at start-up and warns when either changed while the editor ran
// (for instance during a shell session).
#pragma once
#include "core/editor_state.h"

namespace orv {

void recordSelfCheckSizes(EditorState& s);
void runSelfCheck(EditorState& s);

}  // namespace orv

// The print settings window " D R U C K E N ": port, paper, lines per page
// and top margin, changed in place in the editor state.
#pragma once
#include "core/editor_state.h"

namespace orv {

// True when the user wants to print (N: settings as they are), false after
// Esc, in the question or in any field. Values taken from fields before an
// Esc stay.
bool printDialog(EditorState& s);

}  // namespace orv

// The print settings window " D R U C K E N ": port, paper, lines per page
// and top margin, changed in place in the editor state.
#pragma once
#include "core/click_zone.h"
#include "core/editor_state.h"

namespace orv {

// True when the user wants to print (N: settings as they are), false after
// Esc, in the question or in any field. Values taken from fields before an
// Esc stay.
// The window stays on screen only while it is open.
bool printDialog(EditorState& s);
// Its close box, its J and N buttons and the help key of the key line.
ClickZones printDialogZones();

}  // namespace orv

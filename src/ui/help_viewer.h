// The manual viewer: the help key of every screen shows the manual from its
// first line in a full-screen list; Esc gives the screen back unchanged.
#pragma once
#include <string>
#include <vector>

#include "core/editor_state.h"

namespace orv {

// Shows the manual at helpPath (a DOS path); the caller's screen, cursor
// and context come back when it closes.
void showManual(EditorState& s, const std::string& helpPath);
// The click zones of the viewer's key line in context ManualStart,
// ManualMiddle, ManualEnd (a page at the start, inside, at the end of a
// long manual) or ManualShort (a manual on one page).
ClickZones manualKeyLineZones(ScreenContext context);

// The text lines of a manual file: everything after the first line that
// holds "Länge=", each cut to the 78 columns of the viewer.
std::vector<std::string> manualTextLines(const std::vector<std::string>& fileLines);

}  // namespace orv

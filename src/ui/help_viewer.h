// The manual viewer: the help key of every screen shows the manual from its
// first line in a full-screen list; Esc gives the screen back unchanged.
#pragma once
#include <string>
#include <vector>

#include "core/editor_state.h"

namespace orv {

// Shows the manual at helpPath (a DOS path). Leaves helpTopic at "basix";
// callers inside a dialog set their own context again afterwards.
void showManual(EditorState& s, const std::string& helpPath);

// The text lines of a manual file: everything after the first line that
// holds "Länge=", each cut to the 78 columns of the viewer.
std::vector<std::string> manualTextLines(const std::vector<std::string>& fileLines);

}  // namespace orv

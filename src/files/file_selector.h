// The full-screen list of directories and files to pick a name from.
#pragma once
#include <string>

#include "core/editor_state.h"

namespace orv {

std::string selectFile(EditorState& s, const std::string& text);
// Its click zones: a name of the list as a pick, the paging and Esc labels.
ClickZones fileSelectorZones();

}  // namespace orv

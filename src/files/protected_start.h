// A document named on the command line that is protected: the program
// launcher starts the editor again with its name only, never with its
// password, so the password is asked for instead of the load failing.
#pragma once
#include <string>

#include "core/editor_state.h"

namespace orv {

// True when the file begins with a password line (after an optional
// layout line).
bool isProtectedDocument(const DriveTable& drives, const std::string& dosPath);
// Shows the load dialog with the name and room for the password; loading
// restarts the editor with both. Returns only when the user cancelled.
void askPasswordAndLoad(EditorState& s, const std::string& name);

}  // namespace orv

// What must hold on the main screen whenever the main loop waits for a key,
// whatever came before: cursor and window, block marks, text store, memory
// budget, the status numbers, the frame and key lines, the text rows.
#pragma once
#include <string>

#include "core/editor_state.h"

namespace orv::storm {

// The rows that no key may change, taken once the editor has started.
struct StartScreen {
  std::string keyLines;  // rows 24 and 25, characters and attributes
  std::string title;     // row 1 up to the clock, characters and attributes
};
StartScreen takeStartScreen(const EditorState& s);

// Empty when everything holds, else what broke (one line).
std::string checkInvariants(const EditorState& s, const StartScreen& start);

}  // namespace orv::storm

// The tape calculator in its window over the text.
#pragma once
#include <string>

#include "core/editor_state.h"

namespace orv {

// Runs the calculator until Esc or the calculator key. Returns the shown
// result, followed by "*" when it was left with the calculator key.
std::string runCalculator(EditorState& s);
// The command: the calculator, then the result typed into the text at the
// cursor with a decimal comma when it was left with the calculator key.
void calculatorCommand(EditorState& s);

}  // namespace orv

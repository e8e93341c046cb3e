// The app layer's answers to what the layers below cannot decide themselves.
#pragma once
#include "core/editor_state.h"

namespace orv {

// Puts the hot keys and the main screen's clicks into s.hooks.
void installAppHooks(EditorState& s);

}  // namespace orv

// The information screen: where the document lives, free memory and how
// much text there is and may be.
#pragma once
#include "core/editor_state.h"

namespace orv {

void infoScreen(EditorState& s);

}  // namespace orv

// The block command margins/format: a block gets margins of its own, is
// re-broken to their width, formatted and indented between them.
#pragma once
#include "core/editor_state.h"

namespace orv {

// Needs a marked block (blockEnd != 0); the caller checks.
void formatBlockToMargins(EditorState& s);

}  // namespace orv

// Sorting the lines of the block.
#pragma once
#include <string_view>

#include "core/editor_state.h"

namespace orv {

// Byte order of code page 437 with a-z read as A-Z; a line that is the
// start of another comes first.
bool sortsBefore(std::string_view a, std::string_view b);
// Sorts lines blockStart..blockEnd in place; equal lines keep their order.
void sortBlockLines(EditorState& s);

}  // namespace orv

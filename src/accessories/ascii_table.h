// The table of all 256 codes of the screen's code page; Enter types the
// chosen character into the text.
#pragma once
#include <optional>

#include "core/editor_state.h"

namespace orv {

void asciiTable(EditorState& s);
// The code whose cell holds (row, col) when the table's title stands at
// titleRow; nothing for the marker columns between the cells.
std::optional<int> asciiCellAt(int titleRow, int row, int col);
// Codes that would break the line when the file is read again.
bool typeableCode(int code);

}  // namespace orv

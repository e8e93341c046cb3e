// Alt+Z: a table exported by the spreadsheet program ZIFFRANO laid into the
// text below the cursor line as fixed-width columns.
#pragma once
#include <string>
#include <vector>

#include "core/editor_state.h"

namespace orv {

void importTable(EditorState& s);
// Puts the rows in at the cursor line: a line with one blank, the rows, an
// empty line (none after a table of 100 rows), then the former cursor line.
void insertTableRows(EditorState& s, const std::vector<std::string>& rows);

}  // namespace orv

// Printing lines of the text on the port of the print settings: the print
// command for the whole document, the block print for the marked lines.
#pragma once
#include <cstdint>

#include "core/editor_state.h"
#include "platform/printer/printer_port.h"

namespace orv {

// The print command on lines first..last: the settings window, then (unless
// it was left with Esc) the print run, then the window and frame redrawn.
// The document counts as modified only when a setting changed.
void printRange(EditorState& s, int32_t first, int32_t last);

// The print run alone: top margin, the lines with the left margin in blanks
// and CR LF, a form feed after each full page and at the end, the pause for
// single sheets. A failing port shows its printer message and ends the run;
// the text stays as it was.
void printLines(EditorState& s, int32_t first, int32_t last, const PrinterOptions& options = {});

}  // namespace orv

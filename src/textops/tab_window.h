// The window " T A B U L A T O R E N ": setting and clearing tab stops on
// the ruler.
#pragma once
#include "core/editor_state.h"

namespace orv {

// The tabulator key: runs the window until Esc and leaves the stops in
// rulerLine and tabStops.
void tabulatorDialog(EditorState& s);
// tabStops from the marks in rulerLine, all other entries cleared.
void tabStopsFromRuler(EditorState& s);
// The configured tab stops of a new document into rulerLine and tabStops.
void setConfiguredTabStops(EditorState& s);
// Its click zones (context Tabulator): a click on the ruler picks its
// column (KeyPress::pickedNumber).
ClickZones tabulatorZones();

}  // namespace orv

// The month calendar over the text: Up/Down by month, PgUp/PgDn by year,
// Esc back to the text. It changes nothing in the document.
#pragma once
#include "core/editor_state.h"

namespace orv {

void showCalendar(EditorState& s);

}  // namespace orv

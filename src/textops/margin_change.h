// Putting new margins into force for the whole document.
#pragma once
#include "core/editor_state.h"

namespace orv {

// Sets the margins to newLeft and newRight (internal values) and brings the
// text into line with them, the margins in force so far being the
// reference: lines longer than the new width are re-broken, a wider text
// has its paragraphs refilled, the ruler with its tab stops moves with the
// left margin, a changed margin removes the block marks, the cursor goes to
// the start of its line, and frame and window are redrawn. The text counts
// as modified even when the margins stayed the same. A change whose
// re-break cannot complete (memory, lines) is refused with the
// text-too-long box: false, margins and text unchanged.
bool applyMarginChange(EditorState& s, int newLeft, int newRight);
// The same for margins already set, with oldLeft and oldRight the ones in
// force before (put back when the change is refused). Not confirmed (the
// dialog was left with Esc, the margins are the old ones): over-long lines
// are still re-broken, but a text that needs no new break is left as it
// was, not modified.
bool applyMargins(EditorState& s, int oldLeft, int oldRight, bool confirmed = true);

}  // namespace orv

// Text the terminal pasted, put into the document at the cursor.
#pragma once
#include "core/editor_state.h"

namespace orv {

// One insertion: the first line goes in at the cursor, every further line
// becomes a line of its own, and what followed the cursor follows the last
// one. Lines longer than the margins allow are broken as after loading.
// The cursor ends behind the pasted text. Characters that have no code in
// the text (beyond CP437 in a DOS document) go in as "?", counted in a
// message. A paste that would not fit is refused
// whole with the text-too-long box.
void insertPastedText(EditorState& s, const PastedText& text);

}  // namespace orv

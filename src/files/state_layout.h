// The layout a document carries (margins, print settings, tab stops),
// taken from the editor state for saving and put back when a file brings it.
#pragma once
#include "core/editor_state.h"
#include "files/document_format.h"

namespace orv {

DocumentLayout layoutOf(const EditorState& s);
void setLayout(EditorState& s, const DocumentLayout& l);

}  // namespace orv

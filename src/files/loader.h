// Loading documents and block files.
#pragma once
#include <string>

#include "core/editor_state.h"

namespace orv {

// The kind words the dialogs print.
inline const std::string kKindDocument = " Datei";
inline const std::string kKindBlock = " Block";

void loadDialog(EditorState& s, const std::string& kind, const std::string& initialName);
// Reads fileName into the buffer from firstLine; returns the number of lines read.
int32_t loadFile(EditorState& s, const std::string& kind, const std::string& fileName, int32_t firstLine,
                 int32_t wrapFrom);

}  // namespace orv

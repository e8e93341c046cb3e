// Loading documents and block files.
#pragma once
#include <string>

#include "core/editor_state.h"
#include "files/file_kind.h"

namespace orv {


void loadDialog(EditorState& s, FileKind kind, const std::string& initialName);
// Reads fileName into the buffer from firstLine; returns the number of lines
// read. A protected file is read with the password given for it, which for a
// block is never the document's; without one, with the document's.
int32_t loadFile(EditorState& s, FileKind kind, const std::string& fileName, int32_t firstLine,
                 int32_t wrapFrom, const std::string& password);
int32_t loadFile(EditorState& s, FileKind kind, const std::string& fileName, int32_t firstLine,
                 int32_t wrapFrom);

}  // namespace orv

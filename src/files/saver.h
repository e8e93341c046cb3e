// Saving documents and blocks; the question before a changed text is replaced.
#pragma once
#include <string>
#include <vector>

#include "core/editor_state.h"
#include "files/file_kind.h"

namespace orv {

void saveDocument(EditorState& s, int32_t firstLine, int32_t lastLine, FileKind kind,
                  const std::string& documentPath);
// True when the caller may go on (saved, not wanted, or nothing to save).
bool askSaveChanges(EditorState& s);
// The zones of the layout question: close box, J and N buttons, help key.
ClickZones layoutQuestionZones();
// Writes a rescue copy of a modified text (hang-up, termination); returns
// the DOS path it was written to, empty when there was nothing to write or
// no place took it.
std::string writeRescueCopy(EditorState& s);
// The names a rescue copy of path may get, in the order they are taken:
// the extension SAV, then SV1 .. SV9, S10 .. S99.
std::vector<std::string> rescueCopyNames(const std::string& path);

}  // namespace orv

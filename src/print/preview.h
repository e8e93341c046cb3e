// The print preview command: asks for the first page, shows the pages as
// miniatures on the graphics screen beside the print settings, pages with
// PgDn and PgUp, writes the screen with the page as a PNG image on P, and
// gives the text screen back exactly on Esc.
#pragma once
#include "core/editor_state.h"

namespace orv {

void printPreview(EditorState& s);

// Where P writes page n of the document: beside it, as <name>-S<n>.png.
std::string previewImagePath(const std::string& docPath, int page);

}  // namespace orv

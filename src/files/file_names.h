// What the load and save dialogs do around their name field: its box and
// zones, the file name as typed made a DOS name, the password behind it,
// and the document taking the name.
#pragma once
#include <string>

#include "core/editor_state.h"
#include "ui/box.h"
#include "ui/name_field.h"

namespace orv {

// The box of the load and save dialogs: the name field in its middle row,
// the close box in its bottom border.
constexpr Box kNameBox = messageBox(6, 65);
constexpr Box kNameCloseBox = kNameBox.part(2, 2, 3);
// Their zones around the field: the help key (the file selector), the name
// as a pick, and Esc.
ClickZones nameDialogZones();

std::string normaliseFileName(EditorState& s, const std::string& name, bool applyDefault, int row,
                              int column);
// "NAME;PASSWORD" as the field gives it: the password (twelve characters
// count) comes off the name.
std::string takePasswordOff(std::string& name);
std::string adoptDocumentPath(EditorState& s, const std::string& name);
void changeToDirectoryOf(EditorState& s, const std::string& path);

}  // namespace orv

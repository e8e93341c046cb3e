// The one-line entry field of the load and save dialogs (file mode, with the
// password part after ";") and of the search dialog (plain text).
#pragma once
#include <string>

#include "core/editor_state.h"
#include "ui/box.h"

namespace orv {

struct NameFieldResult {
  std::string text;
  bool cancelled = false;
};

struct NameFieldOptions {
  bool fileMode = false;         // 65 columns for a file name and its password, else 47 of text
  bool selectorEnabled = false;  // the help key opens the file selector instead of help
};
NameFieldResult nameField(EditorState& s, const std::string& text, int row, int column, int colour,
                          NameFieldOptions options);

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

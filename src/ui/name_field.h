// The one-line entry field of the load and save dialogs (file mode, with the
// password part after ";") and of the search dialogs (plain text). The file
// selector that the help key opens in the file dialogs is theirs to give.
#pragma once
#include <functional>
#include <string>

#include "core/editor_state.h"

namespace orv {

struct NameFieldResult {
  std::string text;
  bool cancelled = false;
};

struct NameFieldOptions {
  bool fileMode = false;  // 65 columns for a file name and its password, else 47 of text
  // Set: the help key opens this file selector (given the field's text, it
  // returns the name chosen, or nothing) instead of the manual.
  std::function<std::string(EditorState&, const std::string&)> chooseFile = {};
  // Set: the text is in this document's codes (a search text). A typed
  // character takes its code there, and the field shows the characters;
  // in a UTF-8 document that takes € or „ as well.
  CharSet* charset = nullptr;
};
NameFieldResult nameField(EditorState& s, const std::string& text, int row, int column, int colour,
                          NameFieldOptions options);

}  // namespace orv

// Searching forward from the cursor, the sub-commands after the search
// prefix key, and the jump to a line marker.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/editor_state.h"

namespace orv {

// A place in the text: a line and the 0-based index of a character in it.
struct TextPosition {
  int32_t line = 1;
  size_t index = 0;
  bool operator==(const TextPosition&) const = default;
};

// The first occurrence of term at from or after it, exact and within
// lines, up to the text's last line; nothing for none or an empty term.
std::optional<TextPosition> findNext(const Document& text, TextPosition from, std::string_view term);

// Looks for term from one character right of the cursor to the end of the
// text, exact and within lines, and puts the cursor on the first character
// of the first occurrence. Returns true when found; otherwise the cursor
// stays and, unless silent, a message says so.
bool searchForward(EditorState& s, const std::string& term, bool silent);
// Where searchForward starts: the cursor line from one right of the
// cursor character.
TextPosition searchStart(const EditorState& s);
// Puts the cursor on the occurrence at found as searchForward does, with
// the window brought to a match below it.
void moveToMatch(EditorState& s, TextPosition found);
// The repeat key: the current term again.
void searchNext(EditorState& s);
// Runs the sub-command for key. Returns true when the search prefix stays
// pending (a key that selects nothing, or an unset marker).
bool runSearchCommand(EditorState& s, const KeyCode& key);
// Shows line marker d in the sixth text row with the cursor at its start;
// false when the marker is not set.
bool jumpToMarker(EditorState& s, int d);
// Removes the character under the cursor and everything right of it.
void deleteToLineEnd(EditorState& s);
// The find box: asks for the term, then searches.
void findDialog(EditorState& s);
ClickZones findBoxZones();

}  // namespace orv

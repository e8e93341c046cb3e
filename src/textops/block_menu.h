// The block menu " B L O C K ".
#pragma once
#include "core/editor_state.h"

namespace orv {

// First row of the menu window.
int blockMenuTop(const EditorState& s);
// Draws the menu with the hot letters the block state allows and enters
// menu mode; the next key is taken as a menu letter.
void showBlockMenu(EditorState& s);
// Where the menu takes clicks: the close box and each entry's row.
ClickZones blockMenuZones();
// The menu key: the menu, its letter, the command.
void blockMenuCommand(EditorState& s);

}  // namespace orv

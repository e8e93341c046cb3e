// The block sub-commands after the block prefix key or from the block menu,
// and the ten line markers.
#pragma once
#include "core/editor_state.h"

namespace orv {

enum class BlockCommand {
  None, Begin, End, Unmark, Copy, Move, Delete, Upper, Lower, Info, Save, Sort, Print, Load, Format,
  Charset
};

// The command a key selects: in the menu by its fixed letter, after the
// prefix by the configured sub-command keys (control keys read as their
// letter). Case does not matter.
BlockCommand blockCommandFor(const EditorState& s, const KeyCode& key, bool menuMode);

// True when a block is marked and its marks lie within the text; otherwise
// says so (and drops marks that no longer fit the text).
bool requireBlock(EditorState& s);

// Runs the sub-command for key and ends the pending block command. Returns
// true when it stays pending (the block menu key itself).
bool runBlockCommand(EditorState& s, const KeyCode& key);

// Line marker d (0..9) remembers the cursor line.
void setMarker(EditorState& s, int d);

}  // namespace orv

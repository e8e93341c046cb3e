#pragma once
#include <functional>

#include "core/editor_state.h"

namespace orv {

// betweenKeys, when set, runs before every key wait of the loop, where the
// state must be whole (the key storm checks it there).
[[noreturn]] void mainLoop(EditorState& s, const std::function<void(EditorState&)>& betweenKeys = {});
// What the loop does before each key wait: the screen painted from what the
// last command changed, the cursor put in its place.
void prepareKeyWait(EditorState& s);
// One pass of the loop body for a key already in lastKey.
void handleKey(EditorState& s);
// One pass of the loop body for text the terminal pasted.
void handlePaste(EditorState& s, const PastedText& text);
void dispatchCommand(EditorState& s);
// Sets the prefix that waits for its sub-key, with its indicator.
void enterPrefix(EditorState& s, PrefixMode mode);
// The key in lastKey after a prefix goes to the prefix's handler in the
// feature folder; the prefix ends unless that handler keeps it pending.
void handlePrefixKey(EditorState& s);
void dosShell(EditorState& s);
// The seven keyboard traps (15..21).
void runHotKey(EditorState& s, int trap);

}  // namespace orv

// The one wait for input that the main loop and every dialog use. It polls
// the keyboard, the mouse and the clock event, runs the hot keys while they
// are on, and acts on hang-up and termination. Every key it takes (a hot key
// and a key its caller passes over too), every click that gives a press and
// pasted text set lastKeyTime, from which the screen saver's delay counts;
// no caller records it.
#pragma once
#include <optional>

#include "core/editor_state.h"

namespace orv {

// Whether a wait hands over a typed character that has no CP437 code (a
// unicodeKey): only where it goes into a UTF-8 document's text. Elsewhere
// it is refused with a beep, and § and ¶ come as their CP437 keys.
enum class UnicodeKeys { refused, taken };

// Returns the next press, or an empty one when none arrived within a short
// wait (the callers loop). Keyboard keys come first; without one, a held
// mouse button is translated for the current screen context (which may act
// on the main screen and give nothing). Hot keys that are on go to the
// app's hook and give nothing.
KeyPress readKeyPress(EditorState& s, UnicodeKeys unicode = UnicodeKeys::refused);
// The key of readKeyPress alone (empty also for a press that is a pick only).
KeyCode readKey(EditorState& s);
// What the main loop's wait gives: a key, or text the terminal pasted.
struct KeyOrPaste {
  KeyCode key;
  std::optional<PastedText> paste;
  bool empty() const { return key.empty() && !paste; }
};
// readKey for the main loop, the one wait that takes pasted text; every
// other wait answers a paste with a beep, so that pasted bytes never pick
// a button or answer a question. It takes characters beyond CP437 for the
// text of a UTF-8 document, unless a prefix waits for its letter.
KeyOrPaste readKeyOrPaste(EditorState& s);
// Blocks until a key or a pick from the keyboard or the mouse arrives.
KeyPress waitForPress(EditorState& s, UnicodeKeys unicode = UnicodeKeys::refused);
// Blocks until a key from the keyboard or the mouse arrives; picks are
// passed over.
KeyCode waitForKey(EditorState& s);
// Blocks until a keyboard key arrives (mouse clicks ignored).
KeyCode waitForKeyboard(EditorState& s);
// Date and time in the top row.
void clockEvent(EditorState& s);
// Runs the clock event when it is due.
void serviceClock(EditorState& s);
// Writes the journal's pending changes when they are due (idle: no input
// came for a moment).
void serviceJournal(EditorState& s, bool idle);
// The terminal is gone or the system asks the editor to end: every loop
// that reads input itself ends the program through this (TerminalLost,
// which the app layer answers).
[[noreturn]] void endOnSignal(EditorState& s);

}  // namespace orv

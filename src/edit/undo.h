// Undo and redo of every change of the text. The buffer journals each change
// as it happens; the main loop groups them into steps as the user sees them
// (a run of typed characters, one command), so no command needs undo code of
// its own. The history never takes the text's room: it keeps to half of the
// free text memory and lets its oldest steps go first.
#pragma once
#include "core/editor_state.h"

namespace orv {

// An empty history, journalling from now on (the main loop's first wait).
void startUndoHistory(EditorState& s);

// Brackets one step. A typed character continues the typing run before it
// unless a pause or another key came in between.
void beginUndoStep(EditorState& s, bool typing);
void endUndoStep(EditorState& s);

struct UndoStepScope {
  UndoStepScope(EditorState& st, bool typing) : s(st) { beginUndoStep(s, typing); }
  ~UndoStepScope() { endUndoStep(s); }
  UndoStepScope(const UndoStepScope&) = delete;
  UndoStepScope& operator=(const UndoStepScope&) = delete;
  EditorState& s;
};

// Take back the last step, or do again the last one taken back; false when
// there is none. The screen is redrawn.
bool undoStep(EditorState& s);
bool redoStep(EditorState& s);

// Pause after which typing starts a new step, in seconds.
constexpr double kTypingPause = 2.0;

}  // namespace orv

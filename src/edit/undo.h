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

// A point the text goes back to when long work is broken off: the changes
// made since are taken back and leave no step behind, and the cursor, the
// window and the modified mark are as they were. It journals the changes
// itself where no history does (before the main loop, in tests).
class TextCheckpoint {
 public:
  explicit TextCheckpoint(EditorState& s);
  ~TextCheckpoint();
  TextCheckpoint(const TextCheckpoint&) = delete;
  TextCheckpoint& operator=(const TextCheckpoint&) = delete;
  void rollBack();

 private:
  EditorState& s_;
  std::vector<Splice> own_;
  std::vector<Splice>* journal_;
  size_t mark_;
  Document::Shape shape_;
  View view_;
  bool modified_;
};

// Pause after which typing starts a new step, in seconds.
constexpr double kTypingPause = 2.0;

}  // namespace orv

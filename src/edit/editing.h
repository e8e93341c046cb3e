// Editing operations on the cursor line and the text around it. Each sets
// `modified` unless it only moves the cursor.
#pragma once
#include <string>

#include "core/editor_state.h"

namespace orv {

// False, with the text-too-long box and nothing changed, when the text has
// no memory left for it.
bool insertTyped(EditorState& s, const std::string& text);
// One typed character as the main loop takes it: inserted or overwritten,
// the line wrapped, the cursor one column on. False when it was refused.
bool typeCharacter(EditorState& s, const KeyCode& key);
void wrapAfterTyping(EditorState& s);
// Wraps the paragraph from the cursor line; false, with the message, when
// the text has no room for the lines it would take.
bool wrapLines(EditorState& s);
void deleteChar(EditorState& s);
void backspace(EditorState& s);
void joinWithPrevious(EditorState& s);
void enterKey(EditorState& s);
void tabKey(EditorState& s);
void insertEmptyLine(EditorState& s);
void deleteLine(EditorState& s);
void deleteWord(EditorState& s);

// Re-breaks lines longer than rm - lm from index i on; count and i are
// updated. Stops when memory runs short - with the text-too-long box when
// report is set - and returns false then.
bool reflowLines(EditorState& s, TextBuffer& lines, int lm, int rm, int32_t& count, int32_t& i, bool report = true);
// Refills paragraphs to the width rm - lm (only with rewrapOnMarginChange on).
void rewrapText(EditorState& s, TextBuffer& lines, int lm, int rm, int32_t& count, int32_t i);

// Block bookkeeping for a line inserted or removed at n.
void blockLineInserted(EditorState& s, int32_t n);
void blockLineRemoved(EditorState& s, int32_t n);
// After the text shrank at its end: a block reaching past the last line is
// cut back to it, one left without lines (or a begin beyond the text) goes.
void keepBlockInText(EditorState& s);
// Enter splitting line n: a block that begins on it moves down as a whole.
void blockLineSplit(EditorState& s, int32_t n);

// True when the text can grow by count lines and chars characters without
// passing maxLines or the memory budget.
bool roomForLines(const EditorState& s, int32_t count, int64_t chars = 0);
// The box "Der Text ist zu lang"; waits for a key.
void showTextTooLong(EditorState& s);

}  // namespace orv

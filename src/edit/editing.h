// Editing operations on the cursor line and the text around it. Each marks
// the text modified unless it only moves the cursor.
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

// Re-breaks lines longer than rm - lm from index i on; i is updated. Stops when memory runs short - with the text-too-long box when
// report is set - and returns false then.
// lines is the text itself or a working copy of it; its line count is the
// count the re-break starts from and ends with. With hyphenate, words are
// split where hyphenation is on; a word split before comes together again
// either way when its front is carried to its rest.
bool reflowLines(EditorState& s, Document& lines, int lm, int rm, int32_t& i, bool report = true,
                 bool hyphenate = false);
// Refills paragraphs to the width rm - lm (only with rewrapOnMarginChange on).
void rewrapText(EditorState& s, Document& lines, int lm, int rm, int32_t i, bool hyphenate = false);

// The box "Der Text ist zu lang"; waits for a key.
void showTextTooLong(EditorState& s);

}  // namespace orv

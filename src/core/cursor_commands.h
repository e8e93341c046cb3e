#pragma once
#include "core/editor_state.h"

namespace orv {

void cursorUp(EditorState& s);
void cursorDown(EditorState& s);
void cursorLeft(EditorState& s);
void cursorRight(EditorState& s);
void lineStart(EditorState& s);
void lineEnd(EditorState& s);
void pageUp(EditorState& s);
void pageDown(EditorState& s);
void windowTop(EditorState& s);
void windowBottom(EditorState& s);
void docStart(EditorState& s);
void docEnd(EditorState& s);
void wordLeft(EditorState& s);
void wordRight(EditorState& s);
void backTab(EditorState& s);
// Brings a cursor that a line longer than the width took past the window
// back to the last column of the width.
void keepCursorOnScreen(EditorState& s);

}  // namespace orv

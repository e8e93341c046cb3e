// Boxes, messages, questions and saving/restoring what they cover.
#pragma once
#include <string>
#include <vector>

#include "core/editor_state.h"

namespace orv {

void drawBoxFrame(EditorState& s, int width, int row);
void showMessage(EditorState& s, const std::string& text, const std::string& title, int fg, int bg, int row);
void showHint(EditorState& s, const std::string& text);
void showError(EditorState& s, const std::string& text);
// Waits for one of validKeys (keyboard or mouse) and returns it upper-cased.
KeyCode askKey(EditorState& s, const std::vector<KeyCode>& validKeys, int row, int column, int cursorVisible);
void drawYesNoButtons(EditorState& s, int row, int column, int fg, int bg, int outerBg);
void repaintTextRows(EditorState& s, int row);
std::string saveScreenRows(EditorState& s, int fromRow, int toRow);
void restoreScreenRows(EditorState& s, const std::string& rows, int row);
void clearArea(EditorState& s, int fromRow, int toRow, int fromColumn, int toColumn, int bg);

}  // namespace orv

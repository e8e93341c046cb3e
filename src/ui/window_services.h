// Boxes, messages, questions and saving/restoring what they cover.
#pragma once
#include <string>
#include <vector>

#include "core/editor_state.h"
#include "ui/box.h"

namespace orv {

// The frame of a message box: single lines top and left, double ones right
// and bottom, its inside blank.
void drawBoxFrame(EditorState& s, const Box& box);
// The double frame of a window with its close box in the top border; the
// inside is left to the window.
void drawWindowFrame(EditorState& s, const Box& box);
void showMessage(EditorState& s, const std::string& text, const std::string& title, int fg, int bg, int row);
// The hint box in rows 17..19 around text, with its close box.
Box hintBox(const std::string& text);
void showHint(EditorState& s, const std::string& text);
void showError(EditorState& s, const std::string& text);
// Waits for one of validKeys (keyboard or mouse) and returns it upper-cased.
// It only reads keys: a help key in validKeys comes back to the caller.
KeyCode askKey(EditorState& s, const std::vector<KeyCode>& validKeys, int row, int column, bool cursorVisible);

enum class YesNo { Yes, No, Cancelled };
// The one-key question in the hint box (rows 17..19): question ends with
// "?    /   ", the J and N buttons go over its last seven characters. The
// help key shows the manual and asks again; Esc closes the box. context is
// the mouse context while the question waits.
YesNo askYesNo(EditorState& s, const std::string& question, ScreenContext context);
// The zones of that question: its close box, the buttons drawn from
// buttonColumn on (the length of the question less one) and the help key.
ClickZones yesNoZones(int buttonColumn);
// The J and N buttons, "\xDEJ\xDD \xDEN\xDD" over seven cells from the box's left.
constexpr Box yesNoButtons(int row, int column) { return {row, column, 7, 1}; }
void drawYesNoButtons(EditorState& s, const Box& buttons, int fg, int bg, int outerBg);
// Their zones: J and N.
ClickZones yesNoButtonZones(const Box& buttons);
void repaintTextRows(EditorState& s, int row);
SavedRows saveScreenRows(EditorState& s, int fromRow, int toRow);
void restoreScreenRows(EditorState& s, const SavedRows& rows, int row);
void clearArea(EditorState& s, int fromRow, int toRow, int fromColumn, int toColumn, int bg);

}  // namespace orv

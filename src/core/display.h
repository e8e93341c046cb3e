// Drawing of the main editing screen. Each call of the chain
// drawStatusFrame -> drawFrame -> drawScrollBar -> drawPageLine ->
// drawColumnMark ends by calling the next one.
#pragma once
#include <array>
#include <string_view>
#include <vector>

#include "core/editor_state.h"

namespace orv {

// A command of the key line (rows 24 and 25): the configured key's name at
// nameCol, the label at labelCol, and the cells a click takes.
struct KeyLineLabel {
  int row, nameCol;
  KeyCode EditorConfig::*key;
  int labelCol;
  const char* label;
  int clickFrom, clickTo;
};
const std::vector<KeyLineLabel>& keyLineLabels();

// The status buttons "B F I S A K", three columns each from column 43.
struct StatusButton {
  char letter;
  KeyCode EditorConfig::*key;
};
inline constexpr int kStatusButtonsColumn = 43;
inline constexpr int kStatusButtonWidth = 3;
const std::array<StatusButton, 6>& statusButtons();

void drawMainScreen(EditorState& s);
void drawStatusFrame(EditorState& s);
void drawFrame(EditorState& s);
// Draws every row of the text window, the scroll bar and the status fields.
void redrawWindow(EditorState& s);
// Brings the main screen up to what changed since it was last painted: the
// rows of changed lines and of lines that came into or left the block, the
// whole window once it moved, the scroll bar when its thumb moved, and the
// status line's numbers. The main loop calls it before each key wait, and a
// dialog opening over the main screen before it draws.
void paintChanges(EditorState& s);
// A box drawn over the window left no copy of what it covered (or gave back
// one older than the rows painted meanwhile): the next paintChanges draws
// every row.
void markWindowCovered(EditorState& s);
// Lines of the text one row of the scroll bar's track stands for: the
// thumb is drawn by it and a click on the track reads it back.
int32_t linesPerTrackRow(const Document& text);
void drawScrollBar(EditorState& s);
// Rows fromRow..toRow were given back as they were when the thumb stood in
// oldRow: moves it to s.rows.thumb there, in cells that show the track.
void moveThumbInRows(EditorState& s, int oldRow, int fromRow, int toRow);
void drawPageLine(EditorState& s);
void drawColumnMark(EditorState& s);
// Writes one text-window row for line n in block or text colours.
void drawTextRow(EditorState& s, int row, int32_t n);
// Writes text in a document's codes at (row, col) in the current colours,
// each cell showing the character its code stands for.
void printCodes(Screen& sc, int row, int col, std::string_view codes, const CharSet& cs);
void drawStatusPath(EditorState& s);
void toggleStatusPosition(EditorState& s);
// The ruler line's fill as the status line's place has it: "~" with the
// status line at the top, "." at the bottom.
void fillRulerFor(std::string& rulerLine, bool statusAtTop);
void setCursorShape(EditorState& s, bool insert);
void toggleInsertMode(EditorState& s);
void showPrefixIndicator(EditorState& s, const char* text);
// Colours of line n as redrawWindow chooses them.
void setLineColours(EditorState& s, int32_t n);

}  // namespace orv

// Line graphics: the choice window " G R A F I K " and the drawing mode, in
// which the cursor keys draw lines and frames into the text.
#pragma once
#include <array>
#include <cstdint>

#include "core/editor_state.h"

namespace orv {

// Top-left, top-right, bottom-left, bottom-right corner, horizontal and
// vertical line; a fill character is the first entry with the rest 0.
using PenSet = std::array<uint8_t, 6>;

// Directions of a move: 0 none, then right, left, up, down.
enum Direction : int { kNoMove = 0, kRight = 1, kLeft = 2, kUp = 3, kDown = 4 };

// The pen set of the choice letter A..N; false for any other letter.
bool penSetForLetter(char letter, PenSet& pen);
// The character for the cell being left, from the move before (prevDir)
// and the move now (dir).
uint8_t penCharacter(const PenSet& pen, int dir, int prevDir, bool eraserOn);

// The graphics key.
void showGraphicsMenu(EditorState& s);
// The drawing mode; ends with the graphics key.
void drawWithPen(EditorState& s, const PenSet& pen);
// The choice window's click zones (context GraphicsMenu).
ClickZones graphicsMenuZones();

}  // namespace orv

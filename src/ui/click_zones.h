// Building and hit-testing click zones. A dialog declares its zones next to
// the code that draws its labels and buttons, from the same positions, and
// hands them to its DialogScope.
#pragma once
#include <optional>

#include "core/editor_state.h"
#include "ui/box.h"

namespace orv {

using PressAt = std::function<KeyPress(EditorState&, int row, int col)>;

KeyPress pressOf(KeyCode key);
// A zone in one screen row that gives a fixed key.
ClickZone zoneAt(int row, int fromCol, int toCol, KeyCode key);
ClickZone zoneAt(int row, int fromCol, int toCol, PressAt press);
ClickZone zoneRows(int fromRow, int toRow, int fromCol, int toCol, PressAt press);
// A zone over the cells of a box or a part of one (a close box, a button).
ClickZone zoneOver(const Box& box, KeyCode key);
ClickZone zoneOver(const Box& box, PressAt press);
// Rows relative to the first row of the windows that move with the status line.
ClickZone zoneBelowBase(int fromRow, int toRow, int fromCol, int toCol, KeyCode key);
ClickZone zoneBelowBase(int fromRow, int toRow, int fromCol, int toCol, PressAt press);
// A box of a window that moves with the status line, its rows counted from
// the window's first row; its zones, and where it is on the screen now.
ClickZone zoneBelowBase(const Box& box, KeyCode key);
ClickZone zoneBelowBase(const Box& box, PressAt press);
Box belowBase(const EditorState& s, const Box& box);
// A zone in the ruler row, wherever the ruler is.
ClickZone zoneOnRuler(int fromCol, int toCol, PressAt press);
// A zone that gives the key configured in setting (read when clicked).
ClickZone configuredZoneAt(int row, int fromCol, int toCol, KeyCode EditorConfig::*setting);
// Where the key line names the help key; the questions take it there.
ClickZone helpKeyZone();

// The first row of the windows that move with the status line.
int windowBase(const EditorState& s);
// The press of the first zone that holds (row, col); nothing when none does.
std::optional<KeyPress> hitZone(EditorState& s, const ClickZones& zones, int row, int col);

}  // namespace orv

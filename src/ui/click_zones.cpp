/*
 * Builds the zones that dialogs hand over and finds the one under a click. A fixed key is wrapped
 * in a press function, so hitZone has a single way to get a press. Rows are stored relative to the
 * zone's base and turned into screen rows only at the click, so zones follow a ruler or window
 * that moves.
 */
#include "ui/click_zones.h"

#include <utility>

namespace orv {

KeyPress pressOf(KeyCode key) {
  KeyPress p;
  p.key = std::move(key);
  return p;
}

namespace {

// The key is captured by value, so the zone can outlive the caller's variable and give it on each
// click.
PressAt fixed(KeyCode key) {
  return [key](EditorState&, int, int) { return pressOf(key); };
}

}  // namespace

ClickZone zoneAt(int row, int fromCol, int toCol, KeyCode key) {
  return zoneAt(row, fromCol, toCol, fixed(std::move(key)));
}
ClickZone zoneAt(int row, int fromCol, int toCol, PressAt press) {
  return {RowBase::Screen, row, row, fromCol, toCol, std::move(press)};
}
ClickZone zoneRows(int fromRow, int toRow, int fromCol, int toCol, PressAt press) {
  return {RowBase::Screen, fromRow, toRow, fromCol, toCol, std::move(press)};
}
ClickZone zoneOver(const Box& box, KeyCode key) { return zoneOver(box, fixed(std::move(key))); }
ClickZone zoneOver(const Box& box, PressAt press) {
  return zoneRows(box.top, box.bottom(), box.left, box.right(), std::move(press));
}
ClickZone zoneBelowBase(int fromRow, int toRow, int fromCol, int toCol, KeyCode key) {
  return zoneBelowBase(fromRow, toRow, fromCol, toCol, fixed(std::move(key)));
}
ClickZone zoneBelowBase(int fromRow, int toRow, int fromCol, int toCol, PressAt press) {
  return {RowBase::Window, fromRow, toRow, fromCol, toCol, std::move(press)};
}
ClickZone zoneBelowBase(const Box& box, KeyCode key) { return zoneBelowBase(box, fixed(std::move(key))); }
ClickZone zoneBelowBase(const Box& box, PressAt press) {
  return zoneBelowBase(box.top, box.bottom(), box.left, box.right(), std::move(press));
}
// part() adds the base to the box's own top: a box at row 2 with base 3 lands on row 5.
Box belowBase(const EditorState& s, const Box& box) { return box.part(windowBase(s), 0, box.width, box.height); }
ClickZone zoneOnRuler(int fromCol, int toCol, PressAt press) {
  return {RowBase::Ruler, 0, 0, fromCol, toCol, std::move(press)};
}
ClickZone configuredZoneAt(int row, int fromCol, int toCol, KeyCode EditorConfig::*setting) {
  return zoneAt(row, fromCol, toCol, [setting](EditorState& s, int, int) { return pressOf(s.config.*setting); });
}
ClickZone helpKeyZone() { return configuredZoneAt(24, 2, 11, &EditorConfig::keyHelp); }

int windowBase(const EditorState& s) { return s.rows.firstText == 4 ? 4 : 3; }

// Bounds are inclusive and the first match wins, so where zones overlap, their order decides. With
// base 4, a window zone on row 2 takes screen row 6, and its press gets 6, not 2.
std::optional<KeyPress> hitZone(EditorState& s, const ClickZones& zones, int row, int col) {
  for (const ClickZone& z : zones) {
    int offset = 0;
    if (z.base == RowBase::Window) offset = windowBase(s);
    if (z.base == RowBase::Ruler) offset = s.rows.ruler;
    if (row < z.fromRow + offset || row > z.toRow + offset || col < z.fromCol || col > z.toCol) continue;
    return z.press(s, row, col);
  }
  return std::nullopt;
}

}  // namespace orv

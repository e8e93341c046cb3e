#include "ui/pending_zones.h"

#include <map>

#include "ui/click_zones.h"

namespace orv {

namespace {

const KeyCode kEsc = "\x1B";

PressAt keyFrom(std::function<KeyCode(EditorState&, int row, int col)> f) {
  return [f = std::move(f)](EditorState& s, int row, int col) { return pressOf(f(s, row, col)); };
}

KeyCode importName(EditorState& s, int row, int) {
  const Screen& sc = s.screen();
  KeyCode text;
  for (int c = 7; c <= kCols && sc.charAt(row, c) != ' '; ++c) text += static_cast<char>(sc.charAt(row, c));
  return text;
}

KeyCode asciiTableCell(EditorState& s, int row, int col) {
  // The space character has a cell of its own that looks like every blank.
  if (row == windowBase(s) + 4 && col == 25) return " ";
  const uint8_t c = s.screen().charAt(row, col);
  // A NUL cell would read as the start of an extended code.
  if (c == ' ' || c == 0) return {};
  // Esc would close the table instead of naming its character.
  if (c == 27) return "27";
  return KeyCode(1, static_cast<char>(c));
}

KeyCode launcherKey(int firstScan, int row) { return extendedKey(firstScan + row); }

const std::map<std::string, ClickZones>& contextZones() {
  static const std::map<std::string, ClickZones> zones = {
      {"format",
       {zoneAt(6, 13, 15, kEsc), zoneAt(9, 13, 23, "L"), zoneAt(9, 28, 36, "Z"), zoneAt(10, 13, 24, "R"),
        zoneAt(10, 28, 36, "B"), zoneAt(11, 13, 30, "a")}},
      {"tabulator",
       {zoneOnRuler(2, 79, keyFrom([](EditorState&, int, int col) { return "mt " + std::to_string(col); })),
        zoneAt(6, 15, 17, kEsc)}},
      {"raender",
       {zoneAt(5, 22, 24, kEsc), zoneAt(19, 42, 44, "J"), zoneAt(19, 46, 48, "N"), helpKeyZone()}},
      {"grafik",
       {zoneBelowBase(0, 0, 22, 24, kEsc), zoneBelowBase(4, 4, 21, 52, "A"), zoneBelowBase(6, 6, 21, 52, "B"),
        zoneBelowBase(8, 8, 21, 52, "C"), zoneBelowBase(10, 10, 21, 52, "D"),
        zoneBelowBase(12, 12, 22, 26, "E"), zoneBelowBase(12, 12, 27, 32, "F"),
        zoneBelowBase(12, 12, 33, 38, "G"), zoneBelowBase(12, 12, 39, 44, "H"),
        zoneBelowBase(12, 12, 45, 51, "I"), zoneBelowBase(14, 14, 22, 26, "J"),
        zoneBelowBase(14, 14, 27, 32, "K"), zoneBelowBase(14, 14, 33, 38, "L"),
        zoneBelowBase(14, 14, 39, 44, "M"), zoneBelowBase(14, 14, 45, 51, "N"), helpKeyZone()}},
      {"ziff.namen",
       {zoneAt(6, 8, 10, kEsc), configuredZoneAt(6, 26, 54, &EditorConfig::keyHelp),
        zoneAt(9, 7, 54, keyFrom(importName))}},
      {"dat.info", {zoneAt(6, 23, 25, kEsc)}},
      {"ascii.tabelle",
       {zoneBelowBase(1, 1, 24, 26, kEsc), zoneBelowBase(2, 17, 25, 55, keyFrom(asciiTableCell))}},
      {"progr.rufen",
       {zoneAt(8, 6, 8, kEsc),
        // Alt+1 .. Alt+5 in the left column, Alt+6 .. Alt+0 in the right.
        zoneRows(11, 15, 7, 28, keyFrom([](EditorState&, int row, int) { return launcherKey(109, row); })),
        zoneRows(11, 15, 31, 52, keyFrom([](EditorState&, int row, int) { return launcherKey(114, row); }))}},
  };
  return zones;
}

}  // namespace

const ClickZones* pendingZones(const std::string& context) {
  const auto it = contextZones().find(context);
  return it == contextZones().end() ? nullptr : &it->second;
}

}  // namespace orv

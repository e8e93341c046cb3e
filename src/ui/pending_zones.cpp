#include "ui/pending_zones.h"

#include <map>

#include "ui/click_zones.h"

namespace orv {

namespace {

const KeyCode kEsc = "\x1B";

PressAt keyFrom(std::function<KeyCode(EditorState&, int row, int col)> f) {
  return [f = std::move(f)](EditorState& s, int row, int col) { return pressOf(f(s, row, col)); };
}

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
  };
  return zones;
}

}  // namespace

const ClickZones* pendingZones(const std::string& context) {
  const auto it = contextZones().find(context);
  return it == contextZones().end() ? nullptr : &it->second;
}

}  // namespace orv

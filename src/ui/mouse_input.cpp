#include "ui/mouse_input.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "core/display.h"
#include "ui/key_wait.h"
#include "ui/window_services.h"

namespace orv {

namespace {

const KeyCode kEsc = "\x1B";
constexpr uint8_t kHardBlank = 0xFF;  // pads names in the file list
constexpr double kDialogPause = 0.2;

// The first row of the windows that move with the status line.
int windowBase(const EditorState& s) { return s.firstTextRow == 4 ? 4 : 3; }

// ---------------------------------------------------------------------------
// Dialog contexts: rectangles of cells, each giving a key.

enum class RowBase { Screen, Window, Ruler };
using KeyFor = std::function<KeyCode(EditorState&, int row, int col)>;

struct Zone {
  RowBase base;
  int fromRow, toRow;  // relative to the base
  int fromCol, toCol;
  KeyFor key;
};

KeyFor fixedKey(KeyCode k) {
  return [k](EditorState&, int, int) { return k; };
}
KeyFor extended(int scan) { return fixedKey(extendedKey(scan)); }
KeyFor configured(KeyCode EditorConfig::*setting) {
  return [setting](EditorState& s, int, int) { return s.config.*setting; };
}

Zone at(int row, int fromCol, int toCol, KeyFor key) {
  return {RowBase::Screen, row, row, fromCol, toCol, std::move(key)};
}
Zone rows(int fromRow, int toRow, int fromCol, int toCol, KeyFor key) {
  return {RowBase::Screen, fromRow, toRow, fromCol, toCol, std::move(key)};
}
Zone belowBase(int fromRow, int toRow, int fromCol, int toCol, KeyFor key) {
  return {RowBase::Window, fromRow, toRow, fromCol, toCol, std::move(key)};
}

// Where the key line names the help key; the yes/no questions take it there.
Zone helpKeyZone() { return at(24, 2, 11, configured(&EditorConfig::keyHelp)); }

KeyCode blockMenuLetter(EditorState& s, int row, int) {
  static const char kLetters[] = "BEAKVL/GnIdpuSR";
  return KeyCode(1, kLetters[row - windowBase(s) - 3]);
}

// The word of the file list under the pointer. A cell of char 255 belongs
// to the word but not to the name.
KeyCode fileListWord(EditorState& s, int row, int col) {
  const Screen& sc = s.screen();
  if (sc.charAt(row, col) == ' ') return {};
  int first = col;
  while (first > 1 && sc.charAt(row, first - 1) != ' ') --first;
  KeyCode word;
  for (int c = first; c <= kCols && sc.charAt(row, c) != ' '; ++c)
    if (sc.charAt(row, c) != kHardBlank) word += static_cast<char>(sc.charAt(row, c));
  return word;
}

KeyCode importName(EditorState& s, int row, int) {
  const Screen& sc = s.screen();
  KeyCode text;
  for (int c = 7; c <= kCols && sc.charAt(row, c) != ' '; ++c) text += static_cast<char>(sc.charAt(row, c));
  return text;
}

// The question text carries the "/" between the two buttons; its place
// depends on the file name, so the buttons are found through it.
KeyCode overwriteAnswer(EditorState& s, int row, int col) {
  for (int c = 36; c <= kCols; ++c) {
    if (s.screen().charAt(row, c) != '/') continue;
    const int p = c - 4;
    if (col >= p + 1 && col <= p + 3) return "J";
    if (col >= p + 5 && col <= p + 7) return "N";
    return {};
  }
  return {};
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

const std::map<std::string, std::vector<Zone>>& contextZones() {
  using C = EditorConfig;
  static const std::map<std::string, std::vector<Zone>> zones = {
      {"block",
       {belowBase(0, 0, 19, 21, fixedKey(kEsc)), belowBase(3, 17, 18, 34, blockMenuLetter)}},
      {"format",
       {at(6, 13, 15, fixedKey(kEsc)), at(9, 13, 23, fixedKey("L")), at(9, 28, 36, fixedKey("Z")),
        at(10, 13, 24, fixedKey("R")), at(10, 28, 36, fixedKey("B")), at(11, 13, 30, fixedKey("a"))}},
      {"doc.anfang", {at(24, 20, 26, extended(81)), at(24, 39, 41, extended(80)), at(24, 56, 59, fixedKey(kEsc))}},
      {"doc.mitte",
       {at(24, 10, 16, extended(73)), at(24, 20, 26, extended(81)), at(24, 36, 38, extended(72)),
        at(24, 42, 44, extended(80)), at(24, 56, 59, fixedKey(kEsc))}},
      {"doc.ende", {at(24, 20, 26, extended(73)), at(24, 39, 41, extended(72)), at(24, 56, 59, fixedKey(kEsc))}},
      // When the whole manual fits, the viewer's only label " Esc " stands
      // at column 35; the zone covers that label, blanks included, rather
      // than the place the Esc label has in the other states.
      {"doc.esc", {at(24, 35, 39, fixedKey(kEsc))}},
      {"tabulator",
       {{RowBase::Ruler, 0, 0, 2, 79, [](EditorState&, int, int col) { return "mt " + std::to_string(col); }},
        at(6, 15, 17, fixedKey(kEsc))}},
      {"rueckfrage",
       {at(6, 15, 17, fixedKey(kEsc)), at(18, 47, 49, fixedKey("J")), at(18, 51, 53, fixedKey("N")),
        helpKeyZone()}},
      // The replace question stands on the ruler row, which is row 3 only
      // while the status line is at the top; its buttons go where it goes.
      {"ersetzen",
       {{RowBase::Ruler, 0, 0, 43, 45, fixedKey("J")}, {RowBase::Ruler, 0, 0, 47, 49, fixedKey("N")},
        helpKeyZone()}},
      {"Lay.speichern",
       {at(8, 6, 8, fixedKey(kEsc)), at(10, 46, 48, fixedKey("J")), at(10, 50, 52, fixedKey("N")),
        helpKeyZone()}},
      {"dat.ueberschr", {at(17, 7, 9, fixedKey(kEsc)), at(18, 1, kCols, overwriteAnswer), helpKeyZone()}},
      {"raender",
       {at(5, 22, 24, fixedKey(kEsc)), at(19, 42, 44, fixedKey("J")), at(19, 46, 48, fixedKey("N")),
        helpKeyZone()}},
      {"druckdaten",
       {at(5, 22, 24, fixedKey(kEsc)), at(20, 44, 46, fixedKey("J")), at(20, 48, 50, fixedKey("N")),
        helpKeyZone()}},
      {"grafik",
       {belowBase(0, 0, 22, 24, fixedKey(kEsc)), belowBase(4, 4, 21, 52, fixedKey("A")),
        belowBase(6, 6, 21, 52, fixedKey("B")), belowBase(8, 8, 21, 52, fixedKey("C")),
        belowBase(10, 10, 21, 52, fixedKey("D")), belowBase(12, 12, 22, 26, fixedKey("E")),
        belowBase(12, 12, 27, 32, fixedKey("F")), belowBase(12, 12, 33, 38, fixedKey("G")),
        belowBase(12, 12, 39, 44, fixedKey("H")), belowBase(12, 12, 45, 51, fixedKey("I")),
        belowBase(14, 14, 22, 26, fixedKey("J")), belowBase(14, 14, 27, 32, fixedKey("K")),
        belowBase(14, 14, 33, 38, fixedKey("L")), belowBase(14, 14, 39, 44, fixedKey("M")),
        belowBase(14, 14, 45, 51, fixedKey("N")), helpKeyZone()}},
      {"F1.namen",
       {rows(4, 22, 1, kCols, fileListWord), at(24, 4, 27, extended(81)), at(24, 33, 56, extended(73)),
        at(24, 64, 75, fixedKey(kEsc))}},
      {"namen.edi",
       {at(6, 24, 52, configured(&C::keyHelp)),
        at(7, 6, 70, [](EditorState& s, int, int) { return s.loadName; }), at(8, 6, 8, fixedKey(kEsc))}},
      {"ziff.namen",
       {at(6, 8, 10, fixedKey(kEsc)), at(6, 26, 54, configured(&C::keyHelp)), at(9, 7, 54, importName)}},
      {"dat.info", {at(6, 23, 25, fixedKey(kEsc))}},
      {"preview", {at(7, 7, 9, fixedKey(kEsc))}},
      {"suchen", {at(6, 7, 9, fixedKey(kEsc))}},
      {"ascii.tabelle", {belowBase(1, 1, 24, 26, fixedKey(kEsc)), belowBase(2, 17, 25, 55, asciiTableCell)}},
      {"progr.rufen",
       {at(8, 6, 8, fixedKey(kEsc)),
        // Alt+1 .. Alt+5 in the left column, Alt+6 .. Alt+0 in the right.
        rows(11, 15, 7, 28, [](EditorState&, int row, int) { return launcherKey(109, row); }),
        rows(11, 15, 31, 52, [](EditorState&, int row, int) { return launcherKey(114, row); })}},
  };
  return zones;
}

void dialogClick(EditorState& s, KeyCode& key, int row, int col) {
  const auto it = contextZones().find(s.helpTopic);
  if (it == contextZones().end()) return;
  for (const Zone& z : it->second) {
    int offset = 0;
    if (z.base == RowBase::Window) offset = windowBase(s);
    if (z.base == RowBase::Ruler) offset = s.rulerRow;
    if (row < z.fromRow + offset || row > z.toRow + offset || col < z.fromCol || col > z.toCol) continue;
    KeyCode k = z.key(s, row, col);
    if (!k.empty()) key = std::move(k);
    return;
  }
}

}  // namespace

void initMouse(EditorState&) {}

void pollMouse(EditorState& s, KeyCode& key) {
  const MouseState m = s.machine.backend.mouse();
  if (m.buttons == 0) return;
  const int row = std::clamp(m.y / 8 + 1, 1, kRows);
  const int col = std::clamp(m.x / 8 + 1, 1, kCols);
  mouseToKey(s, key, row, col);
  if (s.helpTopic != "basix") s.machine.backend.pause(kDialogPause);
}

void mouseToKey(EditorState& s, KeyCode& key, int row, int col) {
  if (s.helpTopic == "basix") {
    if (s.hooks.mainScreenClick) s.hooks.mainScreenClick(s, key, row, col);
  } else
    dialogClick(s, key, row, col);
}

}  // namespace orv

#include "ui/help_viewer.h"

#include <algorithm>

#include "platform/keys.h"
#include "ui/key_wait.h"
#include "platform/files.h"
#include "ui/runtime_errors.h"
#include "ui/window_services.h"

namespace orv {

namespace {

constexpr int kPageRows = 21;     // text rows 2..22
constexpr size_t kLineWidth = 78;  // columns 2..79

const KeyCode kEsc = "\x1b";
const KeyCode kUp = extendedKey(72);
const KeyCode kPgUp = extendedKey(73);
const KeyCode kDown = extendedKey(80);
const KeyCode kPgDn = extendedKey(81);

const std::string kPgUpLabel = " Bild\x18 ";
const std::string kPgDnLabel = " Bild\x19 ";
const std::string kUpLabel = " \x18 ";
const std::string kDownLabel = " \x19 ";
const std::string kEscLabel = " Esc ";
const std::string kEnd = " = Ende";

std::string fileNameOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

void label(EditorState& s, int column, const std::string& text) {
  s.screen().color(s.colours.colorDialogInput, s.colours.colorDialogBg);
  s.screen().printAt(24, column, text);
}

void listText(EditorState& s, int column, const std::string& text) {
  s.screen().color(s.colours.colorListText, s.colours.colorListBg);
  s.screen().printAt(24, column, text);
}

void blankKeyLine(EditorState& s) { listText(s, 3, std::string(74, ' ')); }

void escLabel(EditorState& s, int column) {
  label(s, column, kEscLabel);
  listText(s, column + static_cast<int>(kEscLabel.size()), kEnd);
}

// The key line names only the keys that change something on this page; the
// context tells the mouse translation where those labels are.
void drawKeyLine(EditorState& s, int top, int n) {
  if (n <= kPageRows) {
    s.helpTopic = "doc.esc";
    blankKeyLine(s);
    escLabel(s, 35);
  } else if (top == 1) {
    s.helpTopic = "doc.anfang";
    blankKeyLine(s);
    label(s, 20, kPgDnLabel);
    label(s, 39, kDownLabel);
    escLabel(s, 55);
  } else if (top == n - (kPageRows - 1)) {
    s.helpTopic = "doc.ende";
    blankKeyLine(s);
    label(s, 20, kPgUpLabel);
    label(s, 39, kUpLabel);
    escLabel(s, 55);
  } else {
    s.helpTopic = "doc.mitte";
    // Paging inside the text keeps this line; drawing it again would only
    // flicker.
    if (s.screen().charAt(24, 11) == 'B') return;
    blankKeyLine(s);
    label(s, 10, kPgUpLabel);
    listText(s, 18, "/");
    label(s, 20, kPgDnLabel);
    label(s, 36, kUpLabel);
    listText(s, 40, "/");
    label(s, 42, kDownLabel);
    escLabel(s, 55);
  }
}

void drawPage(EditorState& s, const std::vector<std::string>& lines, int top) {
  Screen& sc = s.screen();
  sc.color(s.colours.colorListText, s.colours.colorListBg);
  for (int i = 0; i < kPageRows; ++i) {
    const size_t idx = static_cast<size_t>(top - 1 + i);
    std::string text = idx < lines.size() ? lines[idx] : std::string();
    text.resize(kLineWidth, ' ');
    sc.printAt(2 + i, 2, text);
  }
}

}  // namespace

std::vector<std::string> manualTextLines(const std::vector<std::string>& fileLines) {
  // A DOS build kept 750 lines for lack of memory; here the whole manual is
  // kept, however long it grows.
  std::vector<std::string> out;
  auto it = std::find_if(fileLines.begin(), fileLines.end(), [](const std::string& l) {
    return l.find("L\x84nge=") != std::string::npos;
  });
  if (it == fileLines.end()) return out;
  for (++it; it != fileLines.end(); ++it) {
    // Cut, never wrapped: a wrapped line would push every later line down
    // and break the page arithmetic.
    out.push_back(it->size() > kLineWidth ? it->substr(0, kLineWidth) : *it);
  }
  return out;
}

void showManual(EditorState& s, const std::string& helpPath) {
  Screen& sc = s.screen();
  if (!fileExists(s.machine.drives, helpPath)) {
    showError(s, "  Die Datei " + fileNameOf(helpPath) + " fehlt ...  ---  Taste dr\x81" "cken  ---  ");
    return;
  }
  const std::string saved = saveScreenRows(s, 1, 25);
  const CursorState cursor = sc.cursor;
  const int fg = sc.fg(), bg = sc.bg();
  sc.showCursor(false);

  sc.color(s.colours.colorKeyName, s.colours.colorFrame);
  sc.printAt(1, 32, "    D\xF9" "a\xF9s   H\xF9" "a\xF9n\xF9" "d\xF9" "b\xF9u\xF9" "c\xF9h      ");
  clearArea(s, 2, 25, 1, 80, s.colours.colorListBg);
  sc.color(s.colours.colorListFrame, s.colours.colorListBg);
  const std::string rule(kLineWidth, '\xC4');
  sc.printAt(23, 2, rule);
  sc.printAt(25, 2, rule);

  std::vector<std::string> fileLines;
  checkRuntime(s, readTextLines(s.machine.drives, helpPath, fileLines));
  const std::vector<std::string> lines = manualTextLines(fileLines);
  fileLines.clear();
  const int n = static_cast<int>(lines.size());
  const int lastTop = std::max(1, n - (kPageRows - 1));

  int top = 1;
  bool escFromMouse = false;
  for (;;) {
    drawPage(s, lines, top);
    drawKeyLine(s, top, n);
    KeyCode key;
    do {
      key = waitForKey(s);
    } while (key != kEsc && key != kUp && key != kPgUp && key != kDown && key != kPgDn);
    s.lastKeyTime = s.machine.secondsSinceMidnight();
    if (key == kEsc) {
      escFromMouse = s.lastKeyFromMouse;
      break;
    }
    if (key == kUp && top > 1) --top;
    if (key == kDown && top < lastTop) ++top;
    if (key == kPgUp) top = std::max(1, top - kPageRows);
    if (key == kPgDn) top = std::min(lastTop, top + kPageRows);
  }

  // A click on " Esc " would otherwise reach the screen below as a second
  // click while the button is still down.
  if (escFromMouse) s.machine.backend.pause(0.2);
  restoreScreenRows(s, saved, 1);
  sc.cursor = cursor;
  sc.color(fg, bg);
  s.lastKeyTime = s.machine.secondsSinceMidnight();
  s.helpTopic = "basix";
}

}  // namespace orv

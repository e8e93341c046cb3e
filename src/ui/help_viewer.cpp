#include "ui/help_viewer.h"

#include <algorithm>

#include "platform/machine/keys.h"
#include "ui/key_wait.h"
#include "platform/disk/files.h"
#include "ui/click_zones.h"
#include "ui/dialog_scope.h"
#include "ui/runtime_errors.h"
#include "ui/window_services.h"
#include "platform/disk/dos_path.h"

namespace orv {

namespace {

constexpr int kPageRows = 21;     // text rows 2..22
constexpr size_t kLineWidth = 78;  // columns 2..79

const std::string kPgUpLabel = " Bild\x18 ";
const std::string kPgDnLabel = " Bild\x19 ";
const std::string kUpLabel = " \x18 ";
const std::string kDownLabel = " \x19 ";
const std::string kEscLabel = " Esc ";
const std::string kEnd = " = Ende";

void label(EditorState& s, int column, const std::string& text) {
  s.screen().color(s.colours.colorDialogInput, s.colours.colorDialogBg);
  s.screen().printAt(24, column, text);
}

void listText(EditorState& s, int column, const std::string& text) {
  s.screen().color(s.colours.colorListText, s.colours.colorListBg);
  s.screen().printAt(24, column, text);
}

void blankKeyLine(EditorState& s) { listText(s, 3, std::string(74, ' ')); }

// One label of the key line: drawn at col, clicked from clickFrom to its
// last cell. The Esc label of a long manual takes clicks only from its
// second cell.
struct KeyLabel {
  int col;
  const std::string& text;
  KeyCode key;
  int clickFrom;
};

struct KeyLineLayout {
  ScreenContext context;
  std::vector<KeyLabel> labels;
  std::vector<int> slashes;  // the "/" between two labels
};

// The key line names only the keys that change something on this page.
const std::vector<KeyLineLayout>& keyLineLayouts() {
  static const std::vector<KeyLineLayout> layouts = {
      {ScreenContext::ManualShort, {{35, kEscLabel, keys::kEsc, 35}}, {}},
      {ScreenContext::ManualStart, {{20, kPgDnLabel, keys::kPageDown, 20}, {39, kDownLabel, keys::kDown, 39}, {55, kEscLabel, keys::kEsc, 56}}, {}},
      {ScreenContext::ManualEnd, {{20, kPgUpLabel, keys::kPageUp, 20}, {39, kUpLabel, keys::kUp, 39}, {55, kEscLabel, keys::kEsc, 56}}, {}},
      {ScreenContext::ManualMiddle,
       {{10, kPgUpLabel, keys::kPageUp, 10},
        {20, kPgDnLabel, keys::kPageDown, 20},
        {36, kUpLabel, keys::kUp, 36},
        {42, kDownLabel, keys::kDown, 42},
        {55, kEscLabel, keys::kEsc, 56}},
       {18, 40}},
  };
  return layouts;
}

const KeyLineLayout& layoutFor(ScreenContext context) {
  for (const KeyLineLayout& l : keyLineLayouts())
    if (context == l.context) return l;
  return keyLineLayouts().front();
}

ClickZones zonesOf(const KeyLineLayout& layout) {
  ClickZones zones;
  for (const KeyLabel& l : layout.labels)
    zones.push_back(zoneAt(24, l.clickFrom, l.col + static_cast<int>(l.text.size()) - 1, l.key));
  return zones;
}

ScreenContext keyLineContext(int top, int n) {
  if (n <= kPageRows) return ScreenContext::ManualShort;
  if (top == 1) return ScreenContext::ManualStart;
  if (top == n - (kPageRows - 1)) return ScreenContext::ManualEnd;
  return ScreenContext::ManualMiddle;
}

void drawKeyLine(EditorState& s, DialogScope& scope, int top, int n) {
  const KeyLineLayout& layout = layoutFor(keyLineContext(top, n));
  scope.change(layout.context, zonesOf(layout));
  // Paging inside the text keeps this line; drawing it again would only
  // flicker.
  if (layout.context == ScreenContext::ManualMiddle && s.screen().charAt(24, 11) == 'B') return;
  blankKeyLine(s);
  for (const KeyLabel& l : layout.labels) {
    label(s, l.col, l.text);
    if (l.key == keys::kEsc) listText(s, l.col + static_cast<int>(l.text.size()), kEnd);
  }
  for (int col : layout.slashes) listText(s, col, "/");
}

}  // namespace

ClickZones manualKeyLineZones(ScreenContext context) { return zonesOf(layoutFor(context)); }

namespace {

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
    showError(s, "  Die Datei " + dosFileName(helpPath) + " fehlt ...  ---  Taste dr\x81" "cken  ---  ");
    return;
  }
  DialogScope scope(s, keyLineContext(1, 1), {}, {1, 25});
  sc.showCursor(false);

  sc.color(s.colours.colorKeyName, s.colours.colorFrame);
  sc.printAt(1, 32, "    D\xF9" "a\xF9s   H\xF9" "a\xF9n\xF9" "d\xF9" "b\xF9u\xF9" "c\xF9h      ");
  clearArea(s, 2, 25, 1, 80, s.colours.colorListBg);
  sc.color(s.colours.colorListFrame, s.colours.colorListBg);
  const std::string rule(kLineWidth, '\xC4');
  sc.printAt(23, 2, rule);
  sc.printAt(25, 2, rule);

  std::vector<std::string> fileLines;
  failed(s, readTextLines(s.machine.drives, helpPath, fileLines, true, kManualBytes));
  const std::vector<std::string> lines = manualTextLines(fileLines);
  fileLines.clear();
  const int n = static_cast<int>(lines.size());
  const int lastTop = std::max(1, n - (kPageRows - 1));

  int top = 1;
  bool escFromMouse = false;
  for (;;) {
    drawPage(s, lines, top);
    drawKeyLine(s, scope, top, n);
    KeyPress press;
    do {
      press = waitForPress(s);
    } while (press.key != keys::kEsc && press.key != keys::kUp && press.key != keys::kPageUp && press.key != keys::kDown &&
             press.key != keys::kPageDown);
    const KeyCode& key = press.key;
    if (key == keys::kEsc) {
      escFromMouse = press.fromMouse;
      break;
    }
    if (key == keys::kUp && top > 1) --top;
    if (key == keys::kDown && top < lastTop) ++top;
    if (key == keys::kPageUp) top = std::max(1, top - kPageRows);
    if (key == keys::kPageDown) top = std::min(lastTop, top + kPageRows);
  }

  // A click on " Esc " would otherwise reach the screen below as a second
  // click while the button is still down.
  if (escFromMouse) s.machine.backend.pause(0.2);
}

}  // namespace orv

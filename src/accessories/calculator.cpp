#include "accessories/calculator.h"

#include <algorithm>

#include "accessories/calc_engine.h"
#include "core/display.h"
#include "core/string_helpers.h"
#include "edit/editing.h"
#include "platform/machine/keys.h"
#include "ui/dialog_scope.h"
#include "ui/help_viewer.h"
#include "ui/key_wait.h"
#include "ui/runtime_errors.h"
#include "ui/window_services.h"

namespace orv {

namespace {

constexpr int kRightColumn = 51;
constexpr int kLeftColumn = 2;
constexpr int kWindowRows = 18;
constexpr int kWidth = 29;

struct CalculatorWindow {
  EditorState& s;
  KeyCode calcKey;
  std::string keyLine;  // line 0 of the window
  int top;
  int left = kRightColumn;

  // Line 0: the arrows to move the window and the two keys that end it.
  static std::string makeKeyLine(Screen& sc, KeyCode key) {
    renderKeyName(sc, key, 0, 0);
    std::string line = " (\x1B)  (Esc)/(" + key + ") = Ende  (\x1A) ";
    // A three-character name pushes "=" off its place; the blank before it
    // goes so that the line keeps its width.
    if (line.size() > 17 && line[17] != '=') line.erase(17, 1);
    line.resize(kWidth, ' ');
    return line;
  }

  void draw(const CalcEngine& c) {
    Screen& sc = s.screen();
    const ColourSet& col = s.colours;
    sc.color(col.colorAccessoryText, col.colorIndicatorBg);
    const std::string inner(23, '\xC4');
    const std::string label = c.memoryLabel().empty() ? std::string(12, '\xC4') : c.memoryLabel();
    const std::string lines[kWindowRows] = {
        keyLine,
        "\xC9" + std::string(27, '\xCD') + "\xBB",
        "\xBA \xDA" + inner + "\xBF \xBA",
        "\xBA \xB3" + std::string(23, ' ') + "\xB3 \xBA",
        "\xBA \xC0" + inner + "\xD9 \xBA",
        "\xC7\xC4\xC4\xC4\xC2" + std::string(11, '\xC4') + label + "\xB6",
        c.tapeLine(0), c.tapeLine(1), c.tapeLine(2), c.tapeLine(3), c.tapeLine(4), c.tapeLine(5),
        c.tapeLine(6), c.tapeLine(7), c.tapeLine(8), c.tapeLine(9), c.tapeLine(10),
        "\xC8\xCD\xCD\xCD\xCF" + std::string(23, '\xCD') + "\xBC",
    };
    for (int i = kWindowRows - 1; i >= 0; --i) sc.printAt(top + i, left, lines[i]);
    sc.color(col.colorAccessoryTitleFg, col.colorAccessoryTitleBg);
    const std::string& d = c.display();
    sc.printAt(top + 3, left + 3, std::string(23 - std::min<size_t>(23, d.size()), ' ') + d);
    sc.locate(top + 6 + c.tapeRow(), left - 1 + c.inputPosition() + static_cast<int>(c.input().size()));
    sc.showCursor(true);
  }
};

}  // namespace

std::string runCalculator(EditorState& s) {
  // The mouse is not read here; the scope gives back cursor and colours.
  DialogScope scope(s, ScreenContext::Calculator);
  Screen& sc = s.screen();
  const KeyCode helpKey = s.config.keyHelp.empty() ? keys::kF1 : s.config.keyHelp;
  CalculatorWindow w{s, s.config.keyCalculator, CalculatorWindow::makeKeyLine(sc, s.config.keyCalculator),
                     s.rows.firstText + 1};
  const SavedRows saved = saveScreenRows(s, w.top, w.top + kWindowRows - 1);
  sc.showCursor(false);
  CalcEngine calc;
  bool withKey = false;
  for (;;) {
    w.draw(calc);
    const KeyCode key = waitForKeyboard(s);
    if (key == keys::kEsc) break;
    if (!w.calcKey.empty() && key == w.calcKey) {
      withKey = true;
      break;
    }
    if (key.size() == 2) {
      const int target = key == keys::kLeft ? kLeftColumn : key == keys::kRight ? kRightColumn : 0;
      if (target != 0 && target != w.left) {
        restoreScreenRows(s, saved, w.top);
        w.left = target;
      } else if (key == helpKey) {
        showManual(s, s.carried.helpPath);
      }
      continue;
    }
    const int error = calc.press(upperCp437(key[0]), s.carried.calcMemory);
    // The error box covers part of the window; the next draw repaints it.
    if (error != 0) reportRuntimeError(s, error);
  }
  restoreScreenRows(s, saved, w.top);
  // An error box meanwhile redrew the scroll bar under the window.
  drawScrollBar(s);
  return calc.display() + (withKey ? "*" : "");
}

void calculatorCommand(EditorState& s) {
  std::string result = runCalculator(s);
  setCursorShape(s, s.insertMode);
  if (result.empty() || result.back() != '*') return;
  result.pop_back();
  std::replace(result.begin(), result.end(), '.', ',');
  // The result goes in at the cursor as one piece, and the cursor stays in
  // front of it, so that the number can be checked where it landed.
  const std::string before = curLineText(s);
  const bool modifiedBefore = s.text.modified();
  if (!insertTyped(s, s.text.charset().fromCp437(" " + result + " "))) return;  // no memory left
  const int length = static_cast<int>(curLineText(s).size());
  if (s.layout.leftMargin + length + 2 > s.layout.rightMargin) {
    // A wrap without room would leave the line past the margin: the result
    // is taken back, as a typed character is.
    if (!wrapLines(s)) {
      s.text.setLine(s.view.curLine, before);
      s.text.setModified(modifiedBefore);
    }
    redrawWindow(s);
  } else if (s.text.blockStart() > 0) {
    redrawWindow(s);
  }
}

}  // namespace orv

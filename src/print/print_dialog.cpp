/*
 * Shows the print settings in a window and asks whether to change them. printDialog draws the
 * window and loops on the question: J runs editSettings, which writes each field to the layout in
 * the editor state as soon as it is left, and then the question comes again; N ends with true, Esc
 * with false. The rows and columns in editSettings are fixed numbers that must match the texts
 * laid out by drawDialog.
 */
#include "print/print_dialog.h"

#include <string>
#include <vector>

#include "ui/click_zones.h"
#include "ui/dialog_scope.h"
#include "ui/edit_field.h"
#include "ui/help_viewer.h"
#include "ui/window_services.h"
#include "platform/machine/keys.h"

namespace orv {

namespace {

constexpr Box kBox{5, 19, 36, 17};
constexpr int kTop = kBox.top;
constexpr int kInner = kBox.left + 2;  // first column inside the frame
constexpr int kQuestionRow = 20;
constexpr Box kButtons = yesNoButtons(kQuestionRow, 44);  // of the question
const std::string kDigits = "1234567890";
const std::string kQuestion = " Druckerdaten \x84ndern  - J / N - ";

// A number with one blank before it, padded to width.
std::string numberCell(int value, size_t width) {
  // A number longer than the width is not cut here; 60 at width 6 gives " 60   ".
  std::string t = " " + std::to_string(value);
  if (t.size() < width) t.resize(width, ' ');
  return t;
}

void drawDialog(EditorState& s) {
  Screen& sc = s.screen();
  const ColourSet& c = s.colours;
  sc.color(c.colorListFrame, c.colorBackground);
  drawWindowFrame(s, kBox);

  const std::string bar = "                        \xB3       ";
  // Four characters drop the colon of "LPT1:" and keep the padding count below, 6 less the length,
  // from going under zero.
  const std::string port = s.layout.printerPort.substr(0, 4);
  const std::string rows[] = {
      "         D R U C K E N          ",
      std::string(24, '\xC4') + "\xC2" + std::string(7, '\xC4'),
      "  Druckerschnittstelle: \xB3       ",
      "  LPT1, LPT2 oder LPT3  \xB3 " + port + std::string(6 - port.size(), ' '),
      bar,
      "  Papierart:            \xB3       ",
      "  1 = Einzelbl\x84tter     \xB3       ",
      "  2 = Endlospapier      \xB3 -" + numberCell(s.layout.paperType, 3) + "- ",
      bar,
      "  Druckzeilen pro Seite \xB3       ",
      "  ohne oberen Rand:     \xB3 " + numberCell(s.layout.linesPerPage, 6),
      bar,
      "  oberer Rand:          \xB3 " + numberCell(s.layout.topMargin, 6),
      std::string(24, '\xC4') + "\xC1" + std::string(7, '\xC4'),
      kQuestion,
  };
  sc.color(c.colorStatus, c.colorBackground);
  // The texts fill rows 6 to 20, which puts the port on row 9, the paper type on 13, the lines per
  // page on 16, the top margin on 18 and the question on 20. A row added or removed here shifts
  // the fields that editSettings addresses by number.
  int row = kTop + 1;
  for (const std::string& r : rows) sc.printAt(row++, kInner, r.substr(0, 32));
}

void drawButtons(EditorState& s) {
  const ColourSet& c = s.colours;
  drawYesNoButtons(s, kButtons, c.colorIndicatorFg, c.colorIndicatorBg, c.colorBackground);
}

// An empty field means 0, where std::stoi would throw. As lines per page, 0 makes the preview
// treat the whole text as one page.
int numberOf(const std::string& digits) { return digits.empty() ? 0 : std::stoi(digits); }

// Edits the four settings in turn; false when a field was left with Esc.
bool editSettings(EditorState& s) {
  Screen& sc = s.screen();
  sc.color(s.colours.colorStatus, s.colours.colorBackground);
  // The question disappears while the fields are edited and is put back after the last one; after
  // an Esc the window closes anyway.
  sc.printAt(kQuestionRow, 22, std::string(31, ' '));

  const std::string digit = s.layout.printerPort.size() > 3 ? s.layout.printerPort.substr(3, 1) : "1";
  EditFieldResult r = editField(s, 9, 50, 1, digit, "123");
  if (r.cancelled) return false;
  // An empty field keeps the port as it was. A name too short to have a digit and a colon is first
  // replaced by "LPT1:", so index 3 exists; entering 2 then gives "LPT2:".
  if (!r.value.empty()) {
    if (s.layout.printerPort.size() < 5) s.layout.printerPort = "LPT1:";
    s.layout.printerPort[3] = r.value[0];
  }

  r = editField(s, 13, 49, 1, std::to_string(s.layout.paperType), "12");
  if (r.cancelled) return false;
  // An empty field stores 0; the print run pauses between sheets only for 1.
  s.layout.paperType = numberOf(r.value);

  sc.color(s.colours.colorStatus, s.colours.colorBackground);
  sc.printAt(16, 48, "    ");
  r = editField(s, 16, 48, 4, std::to_string(s.layout.linesPerPage), kDigits);
  if (r.cancelled) return false;
  s.layout.linesPerPage = numberOf(r.value);

  sc.color(s.colours.colorStatus, s.colours.colorBackground);
  sc.printAt(18, 48, "   ");
  r = editField(s, 18, 48, 3, std::to_string(s.layout.topMargin), kDigits);
  if (r.cancelled) return false;
  // printRange compares these settings with their values from before the dialog and marks the text
  // as modified when one differs.
  s.layout.topMargin = numberOf(r.value);

  sc.color(s.colours.colorStatus, s.colours.colorBackground);
  sc.printAt(kQuestionRow, 22, kQuestion.substr(1, 30));
  drawButtons(s);
  return true;
}

}  // namespace

ClickZones printDialogZones() {
  ClickZones zones = yesNoButtonZones(kButtons);
  zones.insert(zones.begin(), zoneOver(kBox.closeBox(), keys::kEsc));
  zones.push_back(helpKeyZone());
  return zones;
}

bool printDialog(EditorState& s) {
  DialogScope scope(s, ScreenContext::PrintDialog, printDialogZones(), rowsOf(kBox));
  drawDialog(s);
  drawButtons(s);
  const std::vector<KeyCode> answers = {"J", "N", "j", "n", keys::kEsc, s.config.keyHelp};
  for (;;) {
    const KeyCode k = askKey(s, answers, 1, 1, false);
    if (k == keys::kEsc) return false;
    if (k == "N") return true;
    if (k == "J") {
      if (!editSettings(s)) return false;
      // Back to the question, so the settings can be changed again before N starts the printing.
      continue;
    }
    showManual(s, s.carried.helpPath);
  }
}

}  // namespace orv

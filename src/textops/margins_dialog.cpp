/*
 * Asks for a left and a right margin in a window, checks both and has the text brought into line
 * with them. The dialog works on its own copies and writes them back only after the final
 * confirmation; giving up shows in the mode alone. The left value is settled first, since the
 * right one is checked against it, and a No at the confirmation starts both fields again.
 */
#include "textops/margins_dialog.h"

#include <algorithm>
#include <string>

#include "config/key_codes.h"
#include "core/display.h"
#include "platform/machine/cp437.h"
#include "textops/margin_change.h"
#include "ui/click_zones.h"
#include "ui/dialog_scope.h"
#include "ui/edit_field.h"
#include "ui/help_viewer.h"
#include "ui/window_services.h"
#include "platform/machine/keys.h"

namespace orv {

namespace {

constexpr int kFieldColumn = 48;
constexpr int kLeftRow = 9;
constexpr int kRightRow = 11;
constexpr int kMessageRow = 19;
const char* const kDigits = "1234567890";

// Inside the frame, from column 21; rows 9 and 11 get their values.
const char* const kInside[] = {
    "           R Ä N D E R          ",
    "────────────────────────┬───────",
    "                        │       ",
    "  linker Rand:          │ ",
    "                        │       ",
    "  rechter Rand:         │ ",
    "                        │       ",
    "────────────────────────┴───────",
    "  Der obere und der untere Rand ",
    "  werden im Druckfenster fest-  ",
    "  gelegt. Sie sind nämlich nur  ",
    "  auf einem Ausdruck sichtbar.  ",
    "────────────────────────────────",
    "                                ",
};

// Converts to CP437 first, so that one byte is one column and the padding to 32 fills the row
// exactly. The label takes 26 columns and the added blank one more, so the value lands in column
// 21 + 27 = 48, which must stay equal to kFieldColumn.
std::string withValue(const char* text, int value) {
  std::string row = utf8ToCp437(text) + " " + std::to_string(value);
  row.resize(32, ' ');
  return row;
}

constexpr Box kBox{5, 19, 36, 16};
// Column 42 is the gap behind the first dash of the question that confirm prints from column 22.
constexpr Box kButtons = yesNoButtons(kMessageRow, 42);

}  // namespace

// The close box in the top border and the J/N buttons of the confirmation.
ClickZones marginsZones() {
  ClickZones zones = yesNoButtonZones(kButtons);
  zones.insert(zones.begin(), zoneOver(kBox.closeBox(), keys::kEsc));
  zones.push_back(helpKeyZone());
  return zones;
}

namespace {

void drawDialog(EditorState& s, int left, int right) {
  Screen& sc = s.screen();
  const ColourSet& c = s.colours;
  sc.color(c.colorListFrame, c.colorBackground);
  drawWindowFrame(s, kBox);
  sc.color(c.colorStatus, c.colorBackground);
  int row = kBox.top + 1;
  for (const char* text : kInside) {
    if (row == kLeftRow)
      sc.printAt(row, kBox.left + 2, withValue(text, left));
    else if (row == kRightRow)
      sc.printAt(row, kBox.left + 2, withValue(text, right));
    else
      sc.printAt(row, kBox.left + 2, utf8ToCp437(text));
    ++row;
  }
}

void clearMessage(EditorState& s) {
  s.screen().color(s.colours.colorStatus, s.colours.colorBackground);
  s.screen().printAt(kMessageRow, 21, std::string(30, ' '));
}

// The text starts in column 23 and the inside of the frame ends at column 52, so it may have 30
// characters at most.
void complain(EditorState& s, const std::string& text) {
  s.screen().color(s.colours.colorStatus, s.colours.colorBackground);
  // A shorter message would leave the end of a longer one standing.
  s.screen().printAt(kMessageRow, 21, std::string(32, ' '));
  s.screen().printAt(kMessageRow, 23, text);
  s.machine.backend.beep();
}

// The value of a field of digits; -1 when it is empty.
int fieldValue(const std::string& text) {
  // Empty must differ from "0", which is a valid left margin. The loop expects digits only: "47"
  // gives 4 * 10 + 7.
  if (text.empty()) return -1;
  int v = 0;
  for (char ch : text) v = v * 10 + (ch - '0');
  return v;
}

// One margin field; false when it was left empty (Esc empties it too).
bool askValue(EditorState& s, int row, int start, int& value) {
  s.screen().color(s.colours.colorStatus, s.colours.colorBackground);
  s.screen().printAt(row, kFieldColumn, "  ");
  const EditFieldResult r = editField(s, row, kFieldColumn, 2, std::to_string(start), kDigits);
  value = r.cancelled ? -1 : fieldValue(r.value);
  return value >= 0;
}

enum class Answer { Yes, No, Cancel };

Answer confirm(EditorState& s) {
  Screen& sc = s.screen();
  const ColourSet& c = s.colours;
  sc.color(c.colorStatus, c.colorBackground);
  // These 31 characters cover columns 22 to 52 and so wipe out a complaint left from the right
  // field.
  sc.printAt(kMessageRow, 22, utf8ToCp437("   Ränder richtig  -   /   -   "));
  drawYesNoButtons(s, kButtons, c.colorIndicatorFg, c.colorIndicatorBg, c.colorBackground);
  const std::vector<KeyCode> answers = {"J", "N", "j", "n", keys::kEsc, s.config.keyHelp};
  for (;;) {
    const KeyCode k = askKey(s, answers, kMessageRow, 1, false);
    if (k == "J") return Answer::Yes;
    if (k == "N") return Answer::No;
    if (k == keys::kEsc) return Answer::Cancel;
    showManual(s, s.carried.helpPath);
  }
}

}  // namespace

void marginsDialog(EditorState& s, int& left, int& right, int& mode) {
  const bool block = mode == kMarginsBlock;
  // The right margin is handled as shown, one higher than stored: 69 inside is 70 here. It is
  // turned back only when the values are handed over.
  int L = left, R = right + 1;
  DialogScope scope(s, ScreenContext::Margins, marginsZones());
  drawDialog(s, L, R);
  // The block's margins lie inside the document's.
  const int lowest = block ? s.layout.leftMargin : 0;
  const int highest = block ? s.layout.rightMargin + 1 : 79;
  // For a block in a document with the shown margins 5 and 70, the left value may go from 5 to
  // min(58, 50) = 50, which still leaves 70 as a right margin.
  const int highestLeft = block ? std::min(58, highest - 20) : 58;
  for (;;) {
    int v = 0;
    for (;;) {
      // A refused entry is dropped: the field comes up again with L, the last accepted value.
      if (!askValue(s, kLeftRow, L, v)) {
        mode = kMarginsCancelled;
        return;
      }
      if (v < lowest) {
        complain(s, "  Linker Rand: mind. " + std::to_string(lowest) + " !!!");
      } else if (v > highestLeft) {
        // Beyond this no right margin would leave the 20 columns a line
        // needs, and the dialog could not be left with a value.
        complain(s, block ? "  Linker Rand: max. " + std::to_string(highestLeft) + " !!!"
                          : "  Linker Rand: max. 58 !!!  ");
      } else {
        L = v;
        break;
      }
    }
    clearMessage(s);
    for (;;) {
      if (!askValue(s, kRightRow, R, v)) {
        mode = kMarginsCancelled;
        return;
      }
      if (v > highest) {
        // With L = 50 the smallest right value accepted is 70, as 69 is still L + 19. The old R
        // can fail here too when the left margin has moved towards it.
        complain(s, block ? "  Rechter Rand: max. " + std::to_string(highest) + " !!!"
                          : "  Rechter Rand: max. 79 !!!  ");
      } else if (v <= L + 19) {
        complain(s, "Abstand: mind. 20 Zeichen !!!");
      } else {
        R = v;
        break;
      }
    }
    const Answer a = confirm(s);
    if (a == Answer::Cancel) {
      mode = kMarginsCancelled;
      return;
    }
    if (a == Answer::Yes) break;
    clearMessage(s);
  }
  left = L;
  right = R - 1;
  s.screen().color(s.colours.colorStatus, s.colours.colorBackground);
  // No key is awaited after this notice, so it is presented before the caller goes on to the text.
  s.screen().printAt(kMessageRow, 25, " Einen Moment bitte ...  ");
  s.machine.present();
  s.text.setModified();
}

void marginsCommand(EditorState& s) {
  // The dialog writes straight into the layout, so the old margins must be saved before it runs;
  // applyMargins needs them as its reference and to undo a refused change.
  const int oldLeft = s.layout.leftMargin, oldRight = s.layout.rightMargin;
  int mode = kMarginsDocument;
  marginsDialog(s, s.layout.leftMargin, s.layout.rightMargin, mode);
  // The dialog's box stays over the window until the repaint.
  markWindowCovered(s);
  applyMargins(s, oldLeft, oldRight, mode != kMarginsCancelled);
}

}  // namespace orv

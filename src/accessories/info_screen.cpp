/*
 * Shows a box with the document's folder and name, free memory and line counts until a key or
 * click. infoScreen prints the whole box first and then writes the values over its blanks, so the
 * fixed positions must match the strings. The scope of the box ends before the window and its
 * frame are redrawn.
 */
#include "accessories/info_screen.h"

#include "core/display.h"
#include "core/string_helpers.h"
#include "ui/click_zones.h"
#include "ui/dialog_scope.h"
#include "ui/key_wait.h"
#include "platform/machine/keys.h"

namespace orv {

namespace {

constexpr Box kBox{6, 20, 44, 15};
// Values start at column 30 and so reach column 60 at most, leaving one blank before the frame.
constexpr int kValueWidth = 31;

// inner must be 40 characters wide, which with the four around it makes the 44 of kBox.
std::string inBox(const std::string& inner) { return " \xBA" + inner + "\xBA "; }

}  // namespace

void infoScreen(EditorState& s) {
  Screen& sc = s.screen();
  const ColourSet& c = s.colours;
  {
    // Any click closes it, as any key does.
    DialogScope scope(s, ScreenContext::InfoScreen, {zoneRows(1, kRows, 1, kCols, [](EditorState&, int, int) {
                        KeyPress p = pressOf(keys::kEsc);
                        p.fromMouse = true;
                        return p;
                      })});
    sc.showCursor(false);
    const std::string rule = " \xC7" + std::string(40, '\xC4') + "\xB6 ";
    const std::string rows[15] = {
        " \xC9\xCD[\xF0]" + std::string(36, '\xCD') + "\xBB ",
        inBox("         O R V E L L  -  E D T          "),
        inBox(std::string(40, ' ')),
        rule,
        inBox(" Pfad:                                  "),
        inBox(" Datei:                                 "),
        inBox(std::string(40, ' ')),
        inBox(" Freier Speicher:             KByte     "),
        inBox(std::string(40, ' ')),
        inBox(" max. Textgr\x94\xE1" "e:              Zeilen    "),
        inBox(" akt. Textgr\x94\xE1" "e:              Zeilen    "),
        inBox(" freie Textgr\x94\xE1" "e:             Zeilen    "),
        rule,
        inBox("       Bitte eine Taste dr\x81" "cken         "),
        " \xC8" + std::string(40, '\xCD') + "\xBC ",
    };
    sc.color(c.colorDialogFg, c.colorDialogBg);
    for (int i = 0; i < kBox.height; ++i) sc.printAt(kBox.top + i, kBox.left, rows[i]);
    sc.color(c.colorDialogInput, c.colorDialogBg);
    const std::string& dir = s.doc.dir;
    // A long path keeps its end, so the innermost folders stay visible.
    sc.printAt(10, 30, dir.size() > kValueWidth ? dir.substr(dir.size() - kValueWidth) : dir);
    // A long host name must not run over the frame.
    sc.printAt(11, 30, s.doc.name.size() > kValueWidth ? fitText(s.doc.name, kValueWidth) : s.doc.name);
    const int32_t maxLines = s.text.maxLines();
    sc.printAt(13, 40, numberText(s.text.freeBytes() / 1024));
    sc.printAt(15, 40, numberText(maxLines));
    sc.printAt(16, 40, numberText(s.text.lineCount()));
    // The limit on lines less the current count; free memory does not enter into it.
    sc.printAt(17, 40, numberText(maxLines - s.text.lineCount()));
    // Which press it was does not matter and is not passed on.
    waitForPress(s);
  }
  redrawWindow(s);
  drawFrame(s);
}

}  // namespace orv

/*
 * Presses, holds and drags a scripted mouse on a headless screen and checks which key, cursor
 * place or margin comes of it. MouseTest binds the keys and draws the main screen; layout() puts
 * the status line at the top or bottom, enter() names a dialog and installs its click zones, and
 * click() then asks for the result of one cell directly. Tests of pauses, held buttons and margin
 * drags go through the key wait instead, which takes scripted steps from the backend and whose
 * length is read from the backend's clock. Rows and columns count from 1, and layout() or enter()
 * has to come before the click it prepares.
 */
#include "ui/mouse_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "config/key_codes.h"
#include "core/display.h"
#include "ui/key_wait.h"
#include "editor_fixture.h"
#include "files/file_selector.h"
#include "files/file_names.h"
#include "files/saver.h"
#include "textops/format.h"
#include "textops/line_graphics.h"
#include "textops/margins_dialog.h"
#include "textops/tab_window.h"
#include "platform/machine/key_notation.h"
#include "print/print_dialog.h"
#include "textops/block_menu.h"
#include "textops/replace.h"
#include "textops/search.h"
#include "ui/help_viewer.h"
#include "ui/window_services.h"

namespace orv {
namespace {

using testing_editor::EditorTest;
using testing_editor::keyStep;
using testing_editor::Lines;
using testing_editor::mouseStep;

// KeyCode holds the key as a string, so the Esc key is the single character 27.
const KeyCode kEsc = "\x1B";
const KeyCode kNone;  // the click gives no key
// What the key holds before a click, to see that a miss leaves it alone.
const KeyCode kBefore = "?";

// Goes from the letter to its scan code, so the expected value is the extended key an Alt
// combination gives and not the letter itself.
KeyCode alt(char letter) { return extendedKey(letterScanCode(letter)); }
// F1 has scan code 59 and F10 has 68, so 58 + n holds for n from 1 to 10 only; F11 and F12 do not
// follow on from there.
KeyCode fkey(int n) { return extendedKey(58 + n); }

// Turns a key into text for the comparisons, so that a failure prints a readable name and not
// control characters. An empty key becomes "(nichts)", and a key for which keyToken gives no name
// is shown as its own characters in quotes.
std::string named(const KeyCode& k) {
  if (k.empty()) return "(nichts)";
  std::string t = keyToken(KeyEvent{k, 0});
  return t.empty() ? "\"" + k + "\"" : t;
}

// The headless backend, keeping every presented screen, and able to report
// a pointer position that is not on a cell's corner.
class RecordingBackend : public HeadlessBackend {
 public:
  // The copy is taken before the call is passed on, so frames holds the screens in the order they
  // were presented, including those a later one overwrites. The list grows until a test clears it.
  void present(const VideoMemory& video, const CursorState& cursor) override {
    frames.push_back(video);
    HeadlessBackend::present(video, cursor);
  }
  // While forced holds a value it hides the scripted pointer. Scripted steps name a row and a
  // column, while forced gives x and y directly, which is how a position in the middle of a cell
  // can be tried.
  MouseState mouse() const override { return forced ? *forced : HeadlessBackend::mouse(); }

  std::vector<VideoMemory> frames;
  std::optional<MouseState> forced;
};

// Column c ends up at index c - 1, so a find() result of 5 means column 6 and substr(76, 4) covers
// columns 77 to 80.
std::string rowOf(const VideoMemory& v, int row) {
  std::string t;
  for (int c = 1; c <= kCols; ++c) t += static_cast<char>(v.ch(row, c));
  return t;
}

// Base of the mouse tests: an editor state with known keys, colours and margins, and helpers that
// click or read in it. MarginDragTest builds on it and calls its SetUp again for a fresh state.
class MouseTest : public EditorTest<RecordingBackend> {
 protected:
  // F1 to F10 and Alt+X are bound in the order in which the two key lines name them, so the
  // expected key of a label can be read off its place in the row. The bindings are set here so
  // that the tests do not depend on a configuration file.
  void SetUp() override {
    plentyOfMemory();
    textCapacity = 500;
    s.text.reset(500);
    s.configRead = true;
    EditorConfig& k = s.config;
    k.keyHelp = fkey(1);
    k.keySave = fkey(2);
    k.keyLoad = fkey(3);
    k.keyPrint = fkey(4);
    k.keyGraphics = fkey(5);
    k.keyMargins = fkey(6);
    k.keyBlockMark = fkey(7);
    k.keyStatusLine = fkey(8);
    k.keyCalculator = fkey(9);
    k.keyNewDoc = fkey(10);
    k.keyExit = alt('X');
    k.keyBlockMenu = alt('B');
    k.keyFormatMenu = alt('F');
    k.keyInfoScreen = alt('I');
    k.keyPreview = alt('V');
    k.keyAsciiTable = alt('A');
    k.keyCalendar = alt('K');
    k.keyTabs = alt('T');
    k.rewrapOnMarginChange = true;
    mainScreenColours(15);
    dialogColours();
    s.colours.colorMessageBg = 4;
    margins(0, 78);
    plainRuler();
    layout(true);
    // click() compares this context with the main screen to choose its way, and the main screen
    // tests never call enter(), so they rely on the value set here.
    s.helpTopic = contextNamed("basix");
  }

  // Status line at the top or at the bottom, moved as the editor moves it,
  // and the main screen drawn again.
  void layout(bool top) {
    // The call is a toggle, so it may run only when the position differs; called regardless, it
    // would move the line away from the edge that was asked for.
    if (s.rows.statusAtTop != top) toggleStatusPosition(s);
    statusRows(top);
    drawMainScreen(s);
  }

  // The text "Zeile n" is seven characters long for a one-digit n, which the cursor tests use:
  // with left margin 0 the text starts in column 2 and the place behind its end is column 9.
  void numberedLines(int n) {
    Lines v;
    for (int i = 1; i <= n; ++i) v.push_back("Zeile " + std::to_string(i));
    setText(v);
  }

  // Pauses are measured as differences of this value and compared to within 1e-9, which works
  // because it is the backend's clock and not the real time of the test run.
  double clock() const { return backend.now().secondsSinceMidnight; }

  // The main screen's click hook leaves the key alone when it gives none;
  // a dialog's zone gives its key or its pick.
  KeyCode click(int row, int col) {
    // Starts from "?" so that three outcomes stay apart: "?" for a click that gave nothing, an
    // empty key for a label whose key is not configured, and otherwise the key itself.
    KeyCode key = kBefore;
    if (s.helpTopic == ScreenContext::MainScreen) {
      s.hooks.mainScreenClick(s, key, row, col);
      // The screen as the main loop's next turn paints it.
      paintChanges(s);
      return key;
    }
    // A pick that consists of a number only, as on the ruler of the tab window, has neither a key
    // nor a text to return here; the test for it calls clickAt itself.
    const KeyPress p = clickAt(s, row, col);
    if (p.empty()) return key;
    return p.pick.empty() ? p.key : p.pick;
  }

  // The context of a dialog with the zones its scope installs; contexts of
  // dialogs still to come find theirs by name.
  void enter(const std::string& context) {
    s.helpTopic = contextNamed(context);
    // Emptied first, so a context that matches none of the lines below, such as "rechner", has no
    // zones at all and does not keep those of the dialog entered before it.
    s.clickZones.clear();
    // rfind with position 0 can match at the start only, so this is a test for the prefix "doc.",
    // which covers the four manual contexts with one line.
    if (context.rfind("doc.", 0) == 0) s.clickZones = manualKeyLineZones(s.helpTopic);
    if (context == "namen.edi") s.clickZones = nameDialogZones();
    if (context == "F1.namen") s.clickZones = fileSelectorZones();
    if (context == "Lay.speichern") s.clickZones = layoutQuestionZones();
    // The argument is the first column of the J button, which really depends on the length of the
    // question. A fixed 47 is enough here because the cases that enter this context look at the
    // help key zone only; YesNoButtonsWhereTheQuestionDrewThem installs the zones with the
    // computed column.
    if (context == "dat.ueberschr") s.clickZones = yesNoZones(47);
    if (context == "druckdaten") s.clickZones = printDialogZones();
    if (context == "block") s.clickZones = blockMenuZones();
    if (context == "suchen") s.clickZones = findBoxZones();
    if (context == "rueckfrage") s.clickZones = replaceModeZones();
    if (context == "ersetzen") s.clickZones = replaceQuestionZones();
    if (context == "format") s.clickZones = formatMenuZones();
    if (context == "raender") s.clickZones = marginsZones();
    if (context == "tabulator") s.clickZones = tabulatorZones();
    if (context == "grafik") s.clickZones = graphicsMenuZones();
  }

  // One key wait in which the mouse is read (steps already scripted).
  KeyCode read() { return readKey(s); }

  // One click and what it should give. The status line position is part of the case, so a table
  // can mix both layouts in any order.
  struct ZoneCase {
    const char* context;
    bool statusTop;
    int row, col;
    KeyCode expected;  // kNone: the key stays as it was
  };

  // Sets layout and context anew for each case, so no case depends on the one before it. An
  // expected kNone is compared as kBefore, because a miss must leave the old key in place; an
  // empty key would mean that a zone was hit.
  void checkZones(const std::vector<ZoneCase>& cases) {
    for (const ZoneCase& c : cases) {
      layout(c.statusTop);
      enter(c.context);
      const KeyCode want = c.expected.empty() ? kBefore : c.expected;
      EXPECT_EQ(named(click(c.row, c.col)), named(want))
          << c.context << (c.statusTop ? " oben" : " unten") << " Zeile " << c.row << " Spalte " << c.col;
    }
  }
};

// ---------------------------------------------------------------- dialogs

TEST_F(MouseTest, FixedZonesOfTheDialogsAndTheirEdges) {
  // Zones are given by their inclusive borders together with the cells just outside. The close box
  // in row 6 of "format", for example, answers in columns 13 and 15 and no longer in 12 and 16, so
  // it is three cells wide.
  const std::vector<ZoneCase> cases = {
      {"format", true, 6, 13, kEsc},
      {"format", true, 6, 15, kEsc},
      {"format", true, 6, 12, kNone},
      {"format", true, 6, 16, kNone},
      {"format", true, 9, 13, "L"},
      {"format", true, 9, 23, "L"},
      {"format", true, 9, 24, kNone},
      {"format", true, 9, 27, kNone},
      {"format", true, 9, 28, "Z"},
      {"format", true, 9, 36, "Z"},
      {"format", true, 9, 37, kNone},
      {"format", true, 10, 13, "R"},
      {"format", true, 10, 24, "R"},
      {"format", true, 10, 25, kNone},
      {"format", true, 10, 28, "B"},
      {"format", true, 10, 36, "B"},
      {"format", true, 11, 13, "a"},
      {"format", true, 11, 30, "a"},
      {"format", true, 11, 31, kNone},
      {"format", true, 12, 13, kNone},
      {"format", true, 24, 2, kNone},  // no help-key zone here
      {"format", false, 9, 13, "L"},   // fixed rows whatever the layout

      {"doc.anfang", true, 24, 20, extendedKey(81)},
      {"doc.anfang", true, 24, 26, extendedKey(81)},
      {"doc.anfang", true, 24, 19, kNone},
      {"doc.anfang", true, 24, 27, kNone},
      {"doc.anfang", true, 24, 39, extendedKey(80)},
      {"doc.anfang", true, 24, 41, extendedKey(80)},
      {"doc.anfang", true, 24, 42, kNone},
      {"doc.anfang", true, 24, 56, kEsc},
      {"doc.anfang", true, 24, 59, kEsc},
      {"doc.anfang", true, 24, 60, kNone},
      {"doc.anfang", true, 23, 56, kNone},
      {"doc.mitte", true, 24, 9, kNone},
      {"doc.mitte", true, 24, 10, extendedKey(73)},
      {"doc.mitte", true, 24, 16, extendedKey(73)},
      {"doc.mitte", true, 24, 17, kNone},
      {"doc.mitte", true, 24, 20, extendedKey(81)},
      {"doc.mitte", true, 24, 26, extendedKey(81)},
      {"doc.mitte", true, 24, 35, kNone},
      {"doc.mitte", true, 24, 36, extendedKey(72)},
      {"doc.mitte", true, 24, 38, extendedKey(72)},
      {"doc.mitte", true, 24, 39, kNone},
      {"doc.mitte", true, 24, 42, extendedKey(80)},
      {"doc.mitte", true, 24, 44, extendedKey(80)},
      {"doc.mitte", true, 24, 45, kNone},
      {"doc.mitte", true, 24, 56, kEsc},
      {"doc.mitte", true, 24, 59, kEsc},
      {"doc.ende", true, 24, 20, extendedKey(73)},
      {"doc.ende", true, 24, 26, extendedKey(73)},
      {"doc.ende", true, 24, 39, extendedKey(72)},
      {"doc.ende", true, 24, 41, extendedKey(72)},
      {"doc.ende", true, 24, 42, kNone},
      {"doc.ende", true, 24, 56, kEsc},
      {"doc.ende", true, 24, 60, kNone},
      // The whole manual on one page: the Esc label stands at 35..39.
      {"doc.esc", true, 24, 34, kNone},
      {"doc.esc", true, 24, 35, kEsc},
      {"doc.esc", true, 24, 39, kEsc},
      {"doc.esc", true, 24, 40, kNone},
      {"doc.esc", true, 24, 56, kNone},

      {"rueckfrage", true, 6, 15, kEsc},
      {"rueckfrage", true, 6, 17, kEsc},
      {"rueckfrage", true, 6, 18, kNone},
      {"rueckfrage", true, 18, 46, kNone},
      {"rueckfrage", true, 18, 47, "J"},
      {"rueckfrage", true, 18, 49, "J"},
      {"rueckfrage", true, 18, 50, kNone},
      {"rueckfrage", true, 18, 51, "N"},
      {"rueckfrage", true, 18, 53, "N"},
      {"rueckfrage", true, 18, 54, kNone},
      {"Lay.speichern", true, 8, 6, kEsc},
      {"Lay.speichern", true, 8, 8, kEsc},
      {"Lay.speichern", true, 8, 9, kNone},
      {"Lay.speichern", true, 10, 46, "J"},
      {"Lay.speichern", true, 10, 48, "J"},
      {"Lay.speichern", true, 10, 49, kNone},
      {"Lay.speichern", true, 10, 50, "N"},
      {"Lay.speichern", true, 10, 52, "N"},
      {"Lay.speichern", true, 10, 53, kNone},
      {"raender", true, 5, 22, kEsc},
      {"raender", true, 5, 24, kEsc},
      {"raender", true, 5, 25, kNone},
      {"raender", true, 19, 41, kNone},
      {"raender", true, 19, 42, "J"},
      {"raender", true, 19, 44, "J"},
      {"raender", true, 19, 46, "N"},
      {"raender", true, 19, 48, "N"},
      {"raender", true, 19, 49, kNone},
      {"druckdaten", true, 5, 21, kNone},
      {"druckdaten", true, 5, 22, kEsc},
      {"druckdaten", true, 20, 44, "J"},
      {"druckdaten", true, 20, 46, "J"},
      {"druckdaten", true, 20, 47, kNone},
      {"druckdaten", true, 20, 48, "N"},
      {"druckdaten", true, 20, 50, "N"},
      {"druckdaten", true, 20, 51, kNone},

      {"F1.namen", true, 24, 3, kNone},
      {"F1.namen", true, 24, 4, extendedKey(81)},
      {"F1.namen", true, 24, 27, extendedKey(81)},
      {"F1.namen", true, 24, 28, kNone},
      {"F1.namen", true, 24, 33, extendedKey(73)},
      {"F1.namen", true, 24, 56, extendedKey(73)},
      {"F1.namen", true, 24, 57, kNone},
      {"F1.namen", true, 24, 64, kEsc},
      {"F1.namen", true, 24, 75, kEsc},
      {"F1.namen", true, 24, 76, kNone},
      {"namen.edi", true, 6, 23, kNone},
      {"namen.edi", true, 6, 24, fkey(1)},
      {"namen.edi", true, 6, 52, fkey(1)},
      {"namen.edi", true, 6, 53, kNone},
      {"namen.edi", true, 8, 6, kEsc},
      {"namen.edi", true, 8, 8, kEsc},
      {"namen.edi", true, 8, 9, kNone},
      {"suchen", true, 6, 6, kNone},
      {"suchen", true, 6, 7, kEsc},
      {"suchen", true, 6, 9, kEsc},
      {"suchen", true, 6, 10, kNone},
      {"rechner", true, 6, 7, kNone},  // a context without zones
  };
  checkZones(cases);
}

// The help key where the key line names it, in the questions only.
TEST_F(MouseTest, HelpKeyZoneOfTheQuestions) {
  // The contexts that end on a question or show the key line's help label; columns 2 to 11 of row
  // 24 are the same cells as the F1 label of the main screen.
  for (const char* context :
       {"rueckfrage", "ersetzen", "Lay.speichern", "dat.ueberschr", "raender", "druckdaten", "grafik"}) {
    // The last case repeats the hit with the status line at the bottom: the zone stays in row 24
    // and does not move with the layout.
    checkZones({{context, true, 24, 1, kNone},
                {context, true, 24, 2, fkey(1)},
                {context, true, 24, 11, fkey(1)},
                {context, true, 24, 12, kNone},
                {context, true, 25, 5, kNone},
                {context, false, 24, 2, fkey(1)}});
  }
  // The counter-check with contexts that must not react in this place. In "F1.namen" row 24 does
  // have zones, but they begin at column 4.
  checkZones({{"block", true, 24, 2, kNone}, {"suchen", true, 24, 2, kNone}, {"F1.namen", true, 24, 2, kNone}});
}

// Windows drawn below the status line move with it: B is 4 or 3.
TEST_F(MouseTest, WindowsThatMoveWithTheStatusLine) {
  // Collected for both layouts and checked together after the loop; that works because each case
  // carries its own layout.
  std::vector<ZoneCase> cases;
  for (bool top : {true, false}) {
    const int B = top ? 4 : 3;
    // Rows are written relative to B: the first entry of the block menu, B + 3, is row 7 with the
    // status line at the top and row 6 with it at the bottom. In "grafik" the entries stand two
    // rows apart, and the rows between them, such as B + 5, must give nothing.
    const std::vector<ZoneCase> relative = {
        {"block", top, B, 18, kNone},
        {"block", top, B, 19, kEsc},
        {"block", top, B, 21, kEsc},
        {"block", top, B, 22, kNone},
        {"block", top, B + 1, 19, kNone},
        {"block", top, B + 2, 20, kNone},
        {"block", top, B + 3, 17, kNone},
        {"block", top, B + 3, 18, "B"},
        {"block", top, B + 3, 34, "B"},
        {"block", top, B + 3, 35, kNone},
        {"block", top, B + 4, 25, "E"},
        {"block", top, B + 6, 25, "K"},
        {"block", top, B + 9, 25, "/"},
        {"block", top, B + 11, 25, "n"},
        {"block", top, B + 13, 25, "d"},
        {"block", top, B + 16, 25, "S"},
        {"block", top, B + 17, 18, "R"},
        {"block", top, B + 17, 34, "R"},
        {"block", top, B + 18, 25, kNone},

        {"grafik", top, B, 21, kNone},
        {"grafik", top, B, 22, kEsc},
        {"grafik", top, B, 24, kEsc},
        {"grafik", top, B, 25, kNone},
        {"grafik", top, B + 4, 20, kNone},
        {"grafik", top, B + 4, 21, "A"},
        {"grafik", top, B + 4, 52, "A"},
        {"grafik", top, B + 4, 53, kNone},
        {"grafik", top, B + 5, 30, kNone},
        {"grafik", top, B + 6, 30, "B"},
        {"grafik", top, B + 8, 21, "C"},
        {"grafik", top, B + 10, 52, "D"},
        {"grafik", top, B + 11, 30, kNone},
        {"grafik", top, B + 12, 21, kNone},
        {"grafik", top, B + 12, 22, "E"},
        {"grafik", top, B + 12, 26, "E"},
        {"grafik", top, B + 12, 27, "F"},
        {"grafik", top, B + 12, 32, "F"},
        {"grafik", top, B + 12, 33, "G"},
        {"grafik", top, B + 12, 38, "G"},
        {"grafik", top, B + 12, 39, "H"},
        {"grafik", top, B + 12, 44, "H"},
        {"grafik", top, B + 12, 45, "I"},
        {"grafik", top, B + 12, 51, "I"},
        {"grafik", top, B + 12, 52, kNone},
        {"grafik", top, B + 13, 30, kNone},
        {"grafik", top, B + 14, 22, "J"},
        {"grafik", top, B + 14, 27, "K"},
        {"grafik", top, B + 14, 38, "L"},
        {"grafik", top, B + 14, 39, "M"},
        {"grafik", top, B + 14, 51, "N"},
        {"grafik", top, B + 14, 52, kNone},

    };
    cases.insert(cases.end(), relative.begin(), relative.end());
    // The tab window's zone is the ruler row, wherever the ruler is.
    const int ruler = top ? 3 : 22;
    // The outermost ruler columns 1 and 80 belong to no zone, and neither does the row where the
    // ruler would be in the other layout. The close box stays in row 6 in both layouts.
    const std::vector<ZoneCase> tabs = {
        {"tabulator", top, ruler, 1, kNone},
        {"tabulator", top, ruler, 80, kNone},
        {"tabulator", top, top ? 22 : 3, 12, kNone},
        {"tabulator", top, 6, 15, kEsc},
        {"tabulator", top, 6, 17, kEsc},
        {"tabulator", top, 6, 18, kNone},
    };
    cases.insert(cases.end(), tabs.begin(), tabs.end());
    // Between those, a click on the ruler picks its column.
    for (int col : {2, 12, 79}) {
      // These clicks run at once and not through checkZones, so layout and context have to be set
      // here by hand.
      layout(top);
      enter("tabulator");
      const KeyPress p = clickAt(s, ruler, col);
      // The column comes back as a number, with key and pick text both empty, so a caller can tell
      // a picked column from a typed key.
      EXPECT_EQ(p.pickedNumber, col) << (top ? "oben" : "unten") << " Spalte " << col;
      EXPECT_TRUE(p.key.empty() && p.pick.empty());
    }
    // So do the buttons of the replace question, which is written there.
    const std::vector<ZoneCase> replace = {
        {"ersetzen", top, ruler, 42, kNone},
        {"ersetzen", top, ruler, 43, "J"},
        {"ersetzen", top, ruler, 45, "J"},
        {"ersetzen", top, ruler, 46, kNone},
        {"ersetzen", top, ruler, 47, "N"},
        {"ersetzen", top, ruler, 49, "N"},
        {"ersetzen", top, ruler, 50, kNone},
        {"ersetzen", top, top ? 22 : 3, 44, kNone},
    };
    cases.insert(cases.end(), replace.begin(), replace.end());
  }
  checkZones(cases);
}

// The J/N buttons of a yes/no question are where the question's length put
// them, for a short and a long file name.
TEST_F(MouseTest, YesNoButtonsWhereTheQuestionDrewThem) {
  // The two lengths move the buttons to different columns. For the short name the question has 54
  // characters, so J covers columns 53 to 55, the slash is in 56 and N covers 57 to 59.
  for (const std::string name : {"D:\\A.ASC", "D:\\TEXTE\\BRIEFE\\ANGEBOT1.ASC"}) {
    // The literal is split after \x9A because the letters b and e that follow are hexadecimal
    // digits and would otherwise be read as part of the escape. The blanks around the slash at the
    // end are the room for the two buttons.
    const std::string text = " Die Datei " + name + " existiert. \x9A" "berschreiben ?    /   ";
    showHint(s, text);
    const int n = static_cast<int>(text.size());
    // The buttons are drawn from the same column n - 1 that yesNoZones gets below; if the two
    // differed, the zones would lie beside the buttons.
    drawYesNoButtons(s, yesNoButtons(18, n - 1), 0, 7, 0);
    // Fixes where the hint put its text before any zone is checked: the slash is character n - 3
    // of the text, and it is in column n + 2 because the text starts in column 6.
    ASSERT_EQ(s.screen().charAt(18, n + 2), '/');
    s.helpTopic = contextNamed("dat.ueberschr");
    s.clickZones = yesNoZones(n - 1);
    const struct {
      int col;
      KeyCode expected;
    } cases[] = {
        {n - 2, kNone}, {n - 1, "J"}, {n, "J"}, {n + 1, "J"}, {n + 2, kNone},
        {n + 3, "N"},   {n + 4, "N"}, {n + 5, "N"}, {n + 6, kNone},
    };
    for (const auto& c : cases)
      EXPECT_EQ(named(click(18, c.col)), named(c.expected.empty() ? kBefore : c.expected))
          << name << " Spalte " << c.col;
    EXPECT_EQ(click(17, 7), kEsc);  // the close box "[≡]" of the hint
    EXPECT_EQ(click(17, 9), kEsc);
    EXPECT_EQ(click(17, 10), kBefore);
  }
}

// Zones whose key is what the screen shows under the pointer.
TEST_F(MouseTest, KeysReadFromTheScreen) {
  // The words are written straight onto an empty screen, since the zones under test take their
  // result from the characters there. Rows 4 and 22 are the first and last rows that answer; the
  // words in rows 3 and 23 are there to show that a click on them gives nothing.
  Screen& sc = s.screen();
  sc.cls();
  // BRIEF.ASC covers columns 3 to 11 and the second name columns 15 to 25, with two characters 255
  // in columns 20 and 21. A click on those still belongs to the word, but they are left out of the
  // name returned.
  sc.printAt(5, 3, "BRIEF.ASC   NOTIZ\xFF\xFF.TXT   ");
  sc.printAt(4, 60, "ERSTE");
  sc.printAt(22, 70, "LETZTE");
  sc.printAt(3, 3, "TITEL");
  sc.printAt(23, 3, "FUSS");
  // The name dialog's zone in row 7 returns this value and does not read the screen; no name is
  // written in that row.
  s.carried.loadName = "D:\\BRIEF.ASC";

  const ZoneCase cases[] = {
      {"F1.namen", true, 5, 3, "BRIEF.ASC"},
      {"F1.namen", true, 5, 7, "BRIEF.ASC"},
      {"F1.namen", true, 5, 11, "BRIEF.ASC"},
      {"F1.namen", true, 5, 12, kNone},  // the blank after the word
      {"F1.namen", true, 5, 2, kNone},
      {"F1.namen", true, 5, 15, "NOTIZ.TXT"},
      {"F1.namen", true, 5, 21, "NOTIZ.TXT"},  // on a char 255
      {"F1.namen", true, 5, 25, "NOTIZ.TXT"},
      {"F1.namen", true, 4, 64, "ERSTE"},
      {"F1.namen", true, 22, 75, "LETZTE"},
      {"F1.namen", true, 3, 3, kNone},
      {"F1.namen", true, 23, 3, kNone},
      {"namen.edi", true, 7, 5, kNone},
      {"namen.edi", true, 7, 6, "D:\\BRIEF.ASC"},
      {"namen.edi", true, 7, 70, "D:\\BRIEF.ASC"},
      {"namen.edi", true, 7, 71, kNone},
  };
  // Calls enter() and click() directly and not checkZones, whose layout() would draw the main
  // screen over the words placed above.
  for (const ZoneCase& c : cases) {
    enter(c.context);
    EXPECT_EQ(named(click(c.row, c.col)), named(c.expected.empty() ? kBefore : c.expected))
        << c.context << " Zeile " << c.row << " Spalte " << c.col;
  }
  // Without a remembered name the same cell has nothing to offer and must behave like a miss.
  s.carried.loadName.clear();
  enter("namen.edi");
  EXPECT_EQ(click(7, 10), kBefore);
}

// ---------------------------------------------------------------- main screen

TEST_F(MouseTest, KeyLineLabelsAndTheRowTwentyFivePause) {
  numberedLines(5);
  at(1, 2);
  const struct {
    int row, col;
    KeyCode expected;
  } cases[] = {
      {24, 1, kNone},       {24, 2, fkey(1)},     {24, 11, fkey(1)},    {24, 12, kNone},
      {24, 13, kNone},      {24, 14, fkey(2)},    {24, 27, fkey(2)},    {24, 28, kNone},
      {24, 30, fkey(3)},    {24, 39, fkey(3)},    {24, 40, kNone},      {24, 42, fkey(4)},
      {24, 53, fkey(4)},    {24, 54, kNone},      {24, 56, fkey(5)},    {24, 66, fkey(5)},
      {24, 67, kNone},      {24, 69, fkey(6)},    {24, 79, fkey(6)},    {24, 80, kNone},
      {25, 1, kNone},       {25, 2, fkey(7)},     {25, 15, fkey(7)},    {25, 16, kNone},
      {25, 17, kNone},      {25, 18, fkey(8)},    {25, 33, fkey(8)},    {25, 34, kNone},
      {25, 36, fkey(9)},    {25, 54, fkey(9)},    {25, 55, kNone},      {25, 57, fkey(10)},
      {25, 65, fkey(10)},   {25, 66, kNone},      {25, 68, alt('X')},   {25, 79, alt('X')},
      {25, 80, kNone},
  };
  for (bool top : {true, false}) {
    layout(top);
    for (const auto& c : cases) {
      const double before = clock();
      EXPECT_EQ(named(click(c.row, c.col)), named(c.expected.empty() ? kBefore : c.expected))
          << "Zeile " << c.row << " Spalte " << c.col;
      // Only a label hit in row 25 costs time: a click on column 2 there takes 0.2 seconds, while
      // one on column 2 of row 24, or on a gap in row 25, takes none.
      const double paused = c.row == 25 && !c.expected.empty() ? 0.2 : 0.0;
      EXPECT_NEAR(clock() - before, paused, 1e-9) << "Zeile " << c.row << " Spalte " << c.col;
    }
  }
  // A key that is not configured makes the label a dead zone.
  s.config.keySave.clear();
  // The result is empty and not "?", which shows that the label was hit and passed on its missing
  // key.
  EXPECT_EQ(click(24, 20), "");
}

// The two margin markers are in ruler columns 11 and 62, that is leftMargin + 1 and rightMargin +
// 2, and each answers one column to either side as well: 10 to 12 and 61 to 63. The scroll bar
// shares column 62, with its arrows in the first and last text rows.
TEST_F(MouseTest, StatusButtonsRulerAndScrollArrows) {
  numberedLines(50);
  s.layout.leftMargin = 10;
  s.layout.rightMargin = 60;
  for (bool top : {true, false}) {
    layout(top);
    at(5, 12);
    const int st = s.rows.status, ru = s.rows.ruler, first = s.rows.firstText, last = s.rows.lastText;
    const struct {
      int row, col;
      KeyCode expected;
      double pause;
    } cases[] = {
        {st, 42, kNone, 0},          {st, 43, alt('B'), 0},       {st, 45, alt('B'), 0},
        {st, 46, alt('F'), 0},       {st, 49, alt('I'), 0},       {st, 52, alt('V'), 0},
        {st, 55, alt('A'), 0},       {st, 58, alt('K'), 0},       {st, 60, alt('K'), 0},
        {st, 61, kNone, 0},          {st, 77, kNone, 0},          {ru, 10, alt('T'), 0},
        {ru, 12, alt('T'), 0},       {ru, 61, alt('T'), 0},       {ru, 63, alt('T'), 0},
        {first, 62, extendedKey(72), 0.05},                       {last, 62, extendedKey(80), 0.05},
        {first, 63, kNone, 0},       {last, 61 + 2 + 1, kNone, 0}, {first, 11, kNone, 0},
        {first, 10, kNone, 0},       {1, 30, kNone, 0},
    };
    for (const auto& c : cases) {
      const double before = clock();
      EXPECT_EQ(named(click(c.row, c.col)), named(c.expected.empty() ? kBefore : c.expected))
          << (top ? "oben" : "unten") << " Zeile " << c.row << " Spalte " << c.col;
      EXPECT_NEAR(clock() - before, c.pause, 1e-9) << "Zeile " << c.row << " Spalte " << c.col;
    }
    // Neither the dead zones nor the keys moved the cursor.
    EXPECT_EQ(s.view.curLine, 5);
    // The cases include clicks beside the text and on the arrows. An arrow gives only its key, so
    // the cursor must stay put until that key is carried out.
    EXPECT_EQ(s.view.curCol, 12);
  }
}

TEST_F(MouseTest, ClickInTheTextPlacesTheCursor) {
  struct Case {
    bool top;
    int lines, lm;
    int32_t line, topLine;
    int col;
    int clickRowOffset, clickCol;  // row relative to the first text row
    int32_t wantLine;
    int wantRowOffset, wantCol;
  } cases[] = {
      {true, 30, 0, 1, 1, 2, 5, 5, 6, 5, 5},        // down, inside the line
      {true, 30, 0, 1, 1, 2, 5, 60, 6, 5, 9},       // beyond the end: behind the last character
      {true, 30, 0, 8, 1, 5, 2, 3, 3, 2, 3},        // up
      {true, 30, 0, 15, 11, 5, 0, 2, 11, 0, 2},     // up to the first row of a scrolled window
      {true, 30, 0, 12, 11, 5, 19, 4, 30, 19, 4},   // down to the last row
      {true, 5, 0, 1, 1, 2, 12, 30, 5, 4, 9},       // below the last line: on the last line
      {false, 5, 0, 2, 1, 2, 19, 2, 5, 4, 2},
      {true, 30, 10, 1, 1, 12, 0, 12, 1, 0, 12},    // first text column
      {true, 30, 10, 1, 1, 12, 3, 70, 4, 3, 19},    // behind "Zeile 4"
      {true, 30, 0, 3, 1, 5, 2, 79, 3, 2, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Zeile " << c.line << " Klick " << c.clickRowOffset << "," << c.clickCol);
    layout(c.top);
    s.layout.leftMargin = c.lm;
    s.layout.rightMargin = 78;
    numberedLines(c.lines);
    at(c.line, c.col, c.topLine);
    // Placing the cursor is done inside the click itself, so the key must come back unchanged.
    EXPECT_EQ(click(s.rows.firstText + c.clickRowOffset, c.clickCol), kBefore);
    EXPECT_EQ(s.view.curLine, c.wantLine);
    EXPECT_EQ(cursorRow(s), s.rows.firstText + c.wantRowOffset);
    EXPECT_EQ(s.view.curCol, c.wantCol);
    // Both the old and the new line are within the window, so the click must not scroll.
    EXPECT_EQ(s.view.topLine, c.topLine);
    // The status line shows the new place.
    EXPECT_EQ(s.screen().rowText(s.rows.status).substr(76, 4),
              (" " + std::to_string(c.wantCol - 1) + "  ").substr(0, 4));
    EXPECT_EQ(s.screen().rowText(s.rows.status).substr(69, 4),
              (" " + std::to_string(c.wantLine) + "   ").substr(0, 4));
  }
  // A full line: the cursor may stand behind it, one column before the
  // scroll bar.
  layout(true);
  s.layout.leftMargin = 0;
  setText({std::string(78, 'x')});
  at(1, 2);
  click(4, 79);
  // With left margin 0 the 78th character is in column 79, and column 80, rightMargin + 2, already
  // belongs to the scroll bar, so 79 is the highest column the cursor can take.
  EXPECT_EQ(s.view.curCol, 79);
}

TEST_F(MouseTest, ScrollBarShowsThePartOfTheDocument) {
  struct Case {
    bool top;
    int lines;
    int32_t line, topLine;
    int trackRow;  // 1..18 below the upper arrow
    int32_t wantTop, wantLine;
    int wantRowOffset;
  } cases[] = {
      {true, 10, 3, 1, 18, 1, 3, 2},       // 10 lines, just above the lower arrow
      {true, 10, 3, 1, 9, 8, 10, 2},       // the cursor row would lie past the end
      {true, 10, 10, 1, 5, 1, 10, 9},      // the cursor on the last line stays there
      {true, 100, 4, 1, 5, 25, 28, 3},     // step 5: row 5 shows from line 25
      {true, 100, 4, 1, 1, 1, 4, 3},       // just below the upper arrow
      {true, 100, 4, 1, 18, 81, 84, 3},    // just above the lower arrow
      {true, 100, 20, 1, 17, 81, 100, 19}, // beyond the end: back to the last line
      {false, 100, 4, 1, 5, 25, 28, 3},
      {false, 100, 60, 50, 1, 1, 11, 10},
      {true, 36, 1, 1, 10, 20, 20, 0},     // step 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lines << " Zeilen, Spur " << c.trackRow);
    layout(c.top);
    numberedLines(c.lines);
    at(c.line, 2, c.topLine);
    // Track row 0 would be the upper arrow, which gives a key and does not scroll directly, so the
    // cases start at 1.
    EXPECT_EQ(click(s.rows.firstText + c.trackRow, s.layout.rightMargin + 2), kBefore);
    EXPECT_EQ(s.view.topLine, c.wantTop);
    EXPECT_EQ(s.view.curLine, c.wantLine);
    EXPECT_EQ(cursorRow(s), s.rows.firstText + c.wantRowOffset);
    // The window was redrawn from the new top line.
    EXPECT_EQ(s.screen().rowText(s.rows.firstText).substr(1, 10), ("Zeile " + std::to_string(c.wantTop) + "    ").substr(0, 10));
  }
  // The cursor column is raised into the text.
  layout(true);
  numberedLines(100);
  s.layout.leftMargin = 5;
  at(1, 3);
  click(10, s.layout.rightMargin + 2);
  // With left margin 5 the first text column is 7, so a cursor left behind in column 3 has to be
  // moved there.
  EXPECT_EQ(s.view.curCol, 7);
}

// ---------------------------------------------------------------- dragging

class MarginDragTest : public MouseTest {
 protected:
  // Margins 10 and 60 leave room for both markers to move either way. The first line has 48
  // characters: it fits the 50 columns between the margins and has to be broken as soon as a drag
  // leaves fewer than 48.
  void SetUp() override {
    MouseTest::SetUp();
    s.layout.leftMargin = 10;
    s.layout.rightMargin = 60;
    s.layout.rulerLine[29] = '\x12';  // a tab stop in column 30
    setText({"eins zwei drei vier fuenf sechs sieben acht neun", "kurz"});
    at(1, 12);
    // Cleared after the text is set, so that a modified flag seen later comes from the drag alone.
    s.text.setModified(false);
    drawMainScreen(s);
  }

  // Presses on the ruler at col, moves through the columns given, lets go
  // at the last one.
  void drag(int col, const std::vector<int>& moves, int row = 0) {
    // The first step presses the button, the middle ones keep it down, and the last one, with
    // button state 0, lets go on the ruler at the last column reached. The row argument changes
    // the moves only; 0 keeps them on the ruler.
    std::vector<ScriptStep> steps = {mouseStep(s.rows.ruler, col, 1)};
    for (int m : moves) steps.push_back(mouseStep(row ? row : s.rows.ruler, m, 1));
    steps.push_back(mouseStep(s.rows.ruler, moves.empty() ? col : moves.back(), 0));
    backend.setScript(steps);
  }
};

// The new left margin is the pointer's column less 1, the new right margin the column less 2, as
// the markers are drawn. At least 20 columns must remain between them: dragging the left marker to
// 55 would mean 54, but with the right margin at 60 it stops at 40.
TEST_F(MarginDragTest, NewMarginsWithinTheTwentyColumnLimit) {
  struct Case {
    bool leftMarker;
    std::vector<int> moves;
    int row;  // 0: on the ruler; other rows count by their column only
    int wantLeft, wantRight;
  } cases[] = {
      {true, {15, 21}, 0, 20, 60},
      {true, {1}, 0, 0, 60},
      {true, {55}, 0, 40, 60},   // lowered to 20 columns left of the right margin
      {true, {41}, 0, 40, 60},
      {false, {70}, 0, 10, 68},
      {false, {80}, 0, 10, 78},
      {false, {27}, 0, 10, 30},  // 15 columns right of the left margin: raised to 20
      {false, {32}, 0, 10, 30},
      {false, {33}, 0, 10, 31},
      {false, {1}, 0, 10, 30},
      {true, {25}, 12, 24, 60},  // the pointer left the ruler row
      {true, {}, 0, 10, 60},     // let go where it was pressed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.leftMarker ? "links" : "rechts") << " nach "
                                    << (c.moves.empty() ? 0 : c.moves.back()));
    // Each drag changes margins, text and cursor, so every case starts again from the fixture's
    // state.
    SetUp();
    const int marker = c.leftMarker ? 11 : 62;
    // If the marker were not in this column, the press would miss it and the drag would never
    // begin, so the test stops here.
    ASSERT_EQ(s.screen().charAt(s.rows.ruler, marker), 0xB3);
    drag(marker, c.moves, c.row);
    // A single key wait takes in the whole drag, from press to release, and ends without a key.
    EXPECT_EQ(read(), "");
    EXPECT_EQ(s.layout.leftMargin, c.wantLeft);
    EXPECT_EQ(s.layout.rightMargin, c.wantRight);
    // Holds for the last case too: letting go where the marker was pressed still counts as an
    // edit.
    EXPECT_TRUE(s.text.modified());
    EXPECT_EQ(s.view.curCol, c.wantLeft + 2);
    // Shows that the text was broken to the new width. With the left margin at 40 only 20 columns
    // remain, so the 48 characters of the first line must be spread over several lines.
    for (int32_t n = 1; n <= s.text.lineCount(); ++n)
      EXPECT_LE(s.text.length(n), c.wantRight - c.wantLeft) << "Zeile " << n;
    // The frame shows the new margins.
    EXPECT_EQ(s.screen().charAt(s.rows.ruler, c.wantLeft + 1), 0xB3);
    EXPECT_EQ(s.screen().charAt(s.rows.ruler, c.wantRight + 2), 0xB3);
    // 0x18 is the upward arrow of the scroll bar, which has to move along with the right margin.
    EXPECT_EQ(s.screen().charAt(s.rows.firstText, c.wantRight + 2), 0x18);
  }
}

TEST_F(MarginDragTest, TheMarkerFollowsThePointerAndTheHintIsShown) {
  drag(11, {20, 30, 35});
  // Drops the screens kept so far, so that the frames searched below all come from this one read.
  backend.frames.clear();
  read();
  // Frames presented while dragging: the "│" and the column under the
  // pointer; the old places get their ruler characters back.
  auto shows = [&](const VideoMemory& v, int col, const char* number) {
    // Wants marker and number in the same frame. The number is the column less 1, so a pointer in
    // column 20 goes with " 19 " in columns 77 to 80.
    return v.ch(s.rows.ruler, col) == 0xB3 && rowOf(v, s.rows.status).substr(76, 4) == number;
  };
  // The checks inside the loop run only for frames that match. Without these flags the test would
  // pass even if no frame ever showed the marker on its way.
  bool at20 = false, at30 = false, at35 = false;
  for (const VideoMemory& v : backend.frames) {
    if (shows(v, 20, " 19 ")) {
      at20 = true;
      EXPECT_EQ(v.ch(s.rows.ruler, 11), 0xB3);  // the old marker stays until the end
    }
    if (shows(v, 30, " 29 ")) {
      at30 = true;
      EXPECT_EQ(v.ch(s.rows.ruler, 20), '~');
    }
    if (shows(v, 35, " 34 ")) {
      at35 = true;
      // Column 30 must get back its tab stop and not a plain "~", so the character under the
      // marker has to be remembered while the marker covers it.
      EXPECT_EQ(v.ch(s.rows.ruler, 30), 0x12);  // the tab stop was under it
    }
  }
  EXPECT_TRUE(at20);
  EXPECT_TRUE(at30);
  EXPECT_TRUE(at35);
  bool hint = false;
  for (const VideoMemory& v : backend.frames)
    if (rowOf(v, 19).find("  Einen Moment bitte ...  ") == 5 && rowOf(v, 18).find(" Hinweis ") == 5) hint = true;
  EXPECT_TRUE(hint);
  // The pointer let go in column 35, and 35 less 1 gives the new left margin.
  EXPECT_EQ(s.layout.leftMargin, 34);
  // The hint is gone again.
  EXPECT_EQ(s.screen().rowText(19).find("Einen Moment"), std::string::npos);
}

TEST_F(MarginDragTest, AKeyTypedDuringTheDragIsHandledAfterIt) {
  // No release step is scripted: the key follows while the button is still reported down. The one
  // read must both finish the drag at column 50, giving a right margin of 48, and hand over the
  // key without losing it.
  backend.setScript({mouseStep(s.rows.ruler, 62, 1), mouseStep(s.rows.ruler, 50, 1), keyStep("x")});
  EXPECT_EQ(read(), "x");
  EXPECT_EQ(s.layout.rightMargin, 48);
}

// ---------------------------------------------------------------- the key wait

TEST_F(MouseTest, HeldButtonRepeatsItsKeyEveryFifthOfASecond) {
  enter("rueckfrage");
  // A held button is scripted as the same press repeated. Each read takes one step, returns the
  // key of the J button and pauses 0.2 seconds, so the third one ends at 0.6.
  backend.setScript({mouseStep(18, 48, 1), mouseStep(18, 48, 1), mouseStep(18, 48, 1), keyStep("n")});
  const double start = clock();
  for (int i = 1; i <= 3; ++i) {
    const KeyPress p = readKeyPress(s);
    EXPECT_EQ(p.key, "J");
    EXPECT_TRUE(p.fromMouse);
    EXPECT_NEAR(clock() - start, 0.2 * i, 1e-9);
  }
  const KeyPress typed = readKeyPress(s);
  EXPECT_EQ(typed.key, "n");
  EXPECT_FALSE(typed.fromMouse);
  // The time is still 0.6: a typed key comes without the pause that follows a click.
  EXPECT_NEAR(clock() - start, 0.6, 1e-9);
}

// The pause comes with the button, not with the hit: the click on row 10 finds no zone and still
// takes 0.2 seconds. The read then ends with an empty key and does not go on waiting for a better
// click.
TEST_F(MouseTest, DialogClicksPauseAlsoWhenTheyMiss) {
  enter("rueckfrage");
  backend.setScript({mouseStep(10, 10, 1), mouseStep(18, 52, 2)});
  const double start = clock();
  EXPECT_EQ(read(), "");
  EXPECT_NEAR(clock() - start, 0.2, 1e-9);
  EXPECT_EQ(read(), "N");  // any button counts
  EXPECT_NEAR(clock() - start, 0.4, 1e-9);
}

TEST_F(MouseTest, AskKeyTakesClicksAndTheErrorWaitIgnoresThem) {
  enter("rueckfrage");
  // In order: the close box, which gives Esc, a cell outside the zones, and the N button. askKey
  // must pass over the first two, one for not being among the accepted keys and one for giving
  // none.
  backend.setScript({mouseStep(6, 16, 1), mouseStep(18, 30, 1), mouseStep(18, 52, 1)});
  EXPECT_EQ(askKey(s, {"J", "N", "j", "n"}, 1, 1, false), "N");  // Esc is not asked for
  backend.setScript({mouseStep(18, 48, 1), mouseStep(18, 48, 1), keyStep("q")});
  // Both clicks are on the J button and would count in askKey; here they are skipped until a key
  // is typed.
  EXPECT_EQ(waitForKeyboard(s), "q");
}

// A cell is 8 by 8 pixels, so the column is x / 8 + 1 and the row y / 8 + 1 with whole-number
// division: 95 gives 11 + 1 = 12 and 47 gives 5 + 1 = 6. The pairs 7, 31 and 8, 32 are on either
// side of a cell border.
TEST_F(MouseTest, PointerPositionToCell) {
  // Thirty lines of 40 characters put text under each clicked cell of the window, so the cursor is
  // not pulled back to the end of a line or of the text.
  setText(Lines(30, std::string(40, 'x')));
  at(1, 2);
  const struct {
    int x, y, row, col;
  } cases[] = {{0, 24, 4, 1}, {7, 31, 4, 1}, {8, 32, 5, 2}, {95, 47, 6, 12}, {639, 199, 25, 80}};
  for (const auto& c : cases) {
    s.layout.leftMargin = 0;
    at(1, 2);
    backend.forced = MouseState{c.x, c.y, 1};
    const KeyCode key = pollMouse(s).key;
    if (c.row == 25) {
      EXPECT_EQ(key, "");  // column 80 of the key line is no zone
      continue;
    }
    EXPECT_EQ(cursorRow(s), c.row) << c.x << "," << c.y;
    // Column 1 is left of the first text column, so for that click the cursor remains in column 2,
    // where at() put it.
    EXPECT_EQ(s.view.curCol, std::max(c.col, 2)) << c.x << "," << c.y;
  }
  // No button: nothing happens, and no pause.
  backend.forced = MouseState{95, 47, 0};
  at(1, 2);
  const double before = clock();
  EXPECT_TRUE(pollMouse(s).empty());
  EXPECT_EQ(cursorRow(s), 4);
  // Compared exactly and not within a tolerance, since a poll without a button must not move the
  // clock at all.
  EXPECT_EQ(clock(), before);
}

}  // namespace
}  // namespace orv

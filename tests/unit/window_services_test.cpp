#include "ui/window_services.h"

#include <gtest/gtest.h>

#include "config/key_codes.h"
#include "core/display.h"
#include "ui/key_wait.h"
#include "editor_fixture.h"
#include "platform/machine/key_notation.h"

namespace orv {
namespace {

class WindowServicesTest : public testing_editor::EditorTest<> {
 protected:
  void SetUp() override {
    s.text.reset(100);
    s.configRead = true;
    s.layout.rightMargin = 60;
    plainRuler();
    mainScreenColours(7);
    s.colours.colorBlockFg = 0;
    s.colours.colorBlockBg = 3;
    s.colours.colorKeyName = 15;
    s.config.keyHelp = extendedKey(59);
  }

  void script(const std::string& keys) { backend.setScript(parseKeyScript(keys)); }
  int fgAt(int row, int col) { return machine.screen.attrAt(row, col) & 15; }
  int bgAt(int row, int col) { return (machine.screen.attrAt(row, col) >> 4) & 7; }
};

TEST_F(WindowServicesTest, ErrorBoxColours) {
  struct Case {
    int fg, bg, shownFg, shownBg;
  } cases[] = {
      {0, 0, 0, 7},   // both message colours 0: black on light grey
      {15, 4, 15, 4}, // white on red
      {0, 4, 0, 4},   // only one of them 0 is taken as it stands
  };
  for (const Case& c : cases) {
    s.colours.colorMessageFg = c.fg;
    s.colours.colorMessageBg = c.bg;
    // The box is drawn before the wait; read it while it waits.
    script("");
    EXPECT_THROW(showError(s, " Fehler  -- Taste dr\x81" "cken -- "), ScriptFinished);
    EXPECT_EQ(fgAt(18, 6), c.shownFg) << c.fg << "/" << c.bg;
    EXPECT_EQ(bgAt(18, 6), c.shownBg) << c.fg << "/" << c.bg;
    EXPECT_EQ(machine.screen.rowText(17).substr(4, 17), "\xDA Fehlermeldung \xC4");
  }
  EXPECT_EQ(backend.beeps, 3);
}

TEST_F(WindowServicesTest, OnlyAKeyClosesTheErrorBox) {
  // A click on the help label (a key on the main screen) comes first; the box
  // must wait for "x", so the key after the box is "y".
  script("Maus:24,5,1 Maus:24,5,0 \"x\" \"y\"");
  showError(s, " Fehler  -- Taste dr\x81" "cken -- ");
  EXPECT_EQ(waitForKey(s), "y");
}

TEST_F(WindowServicesTest, AskKeyTakesOnlyTheListedKeys) {
  const std::vector<KeyCode> yesNo = {"J", "N", "j", "n", "\x1B", s.config.keyHelp};
  struct Case {
    const char* keys;
    KeyCode answer;
  } cases[] = {
      {"j", "J"},
      {"N", "N"},
      {"Esc", "\x1B"},
      {"F1", extendedKey(59)},
      // ";" is the second character of the code of F1 and matches nothing.
      {"; x Leer Code:0 n", "N"},
      {"Alt+J j", "J"},
  };
  for (const Case& c : cases) {
    script(c.keys);
    EXPECT_EQ(askKey(s, yesNo, 1, 1, false), c.answer) << c.keys;
  }
}

TEST_F(WindowServicesTest, RepaintTextRowsMatchesAFullRedraw) {
  for (bool statusAtTop : {true, false}) {
    if (s.rows.statusAtTop != statusAtTop) toggleStatusPosition(s);
    for (int n = 1; n <= 30; ++n) s.text.setLine(n, "Zeile " + std::to_string(n));
    s.text.extendTo(30);
    s.view.topLine = 3;
    s.view.curLine = 3;
    s.text.setBlock(16, 17);
    drawFrame(s);
    redrawWindow(s);
    const SavedRows before = machine.screen.saveRows(17, 19);
    machine.screen.color(15, 4);
    drawBoxFrame(s, messageBox(17, 40));
    ASSERT_NE(machine.screen.saveRows(17, 19), before);
    repaintTextRows(s, 17);
    EXPECT_EQ(machine.screen.saveRows(17, 19), before) << "status at top: " << statusAtTop;
  }
}

TEST_F(WindowServicesTest, SavedRowsComeBackByteForByteWithTheirGlyphs) {
  Screen& sc = machine.screen;
  sc.color(7, 1);
  sc.printAt(5, 1, "Zeile f\x81nf");
  sc.putGlyph(5, 12, U'€');
  sc.color(14, 4);
  sc.printAt(6, 3, "sechs");
  sc.putGlyph(8, 80, U'„', ',');
  const SavedRows saved = saveScreenRows(s, 4, 8);
  EXPECT_EQ(saved.cells.size(), 5u * 160u);
  clearArea(s, 1, 25, 1, 80, 2);
  // A glyph where the saved rows had none goes with the restore, too.
  sc.putGlyph(4, 1, U'–');
  sc.putGlyph(3, 1, U'–');
  restoreScreenRows(s, saved, 4);
  EXPECT_EQ(sc.saveRows(4, 8), saved);
  EXPECT_EQ((sc.attrAt(3, 2) >> 4) & 7, 2);  // rows outside stay as they were
  EXPECT_EQ(sc.video.glyph(3, 1), U'–');
  EXPECT_EQ(sc.rowText(5).substr(0, 10), "Zeile f\x81nf");
  EXPECT_EQ(sc.rowShown(5).substr(0, 15), "Zeile fünf €");
  EXPECT_EQ(sc.rowShown(4).substr(0, 1), " ");
  EXPECT_EQ(sc.charAt(8, 80), ',');
  EXPECT_EQ(sc.video.glyph(8, 80), U'„');
  EXPECT_EQ(sc.attrAt(6, 3), makeAttr(14, 4));
  // Rows given back lower down are cut at the last row, glyphs and all.
  restoreScreenRows(s, saved, 24);
  EXPECT_EQ(sc.video.glyph(25, 12), U'€');
  EXPECT_EQ(sc.rowText(25).substr(0, 5), "Zeile");
}

TEST_F(WindowServicesTest, BoxFrameShape) {
  drawBoxFrame(s, messageBox(10, 5));
  EXPECT_EQ(machine.screen.rowText(10).substr(3, 9), " \xDA\xC4\xC4\xC4\xC4\xC4\xB7 ");
  EXPECT_EQ(machine.screen.rowText(11).substr(3, 9), " \xB3     \xBA ");
  EXPECT_EQ(machine.screen.rowText(12).substr(3, 9), " \xD4\xCD\xCD\xCD\xCD\xCD\xBC ");
}

}  // namespace
}  // namespace orv

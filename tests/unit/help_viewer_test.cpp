/*
 * Checks the manual viewer and the yes/no question that can open it, by playing key scripts into
 * an editor and reading back its screen and context label. The fixture maps D: to a scratch
 * directory, where a test writes the manual before opening it. A script that runs out inside the
 * viewer or question ends the call with ScriptFinished, so a hook notes the label at that last key
 * wait, while the screen is read afterwards. A script that closes the viewer or answers the
 * question lets the call return normally.
 */
#include "ui/help_viewer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "config/key_codes.h"
#include "editor_fixture.h"
#include "platform/machine/key_notation.h"
#include "scratch_fs.h"
#include "ui/window_services.h"

namespace orv {
namespace {

using testing_editor::Lines;

TEST(ManualTextLines, HeaderSkippedAndLinesCutNotWrapped) {
  const std::string w78(78, 'x');
  struct Case {
    const char* what;
    Lines file;
    Lines text;
  } cases[] = {
      {"no L\x84nge= line: nothing is text", {"Titel", "Zeile"}, {}},
      {"header up to the first L\x84nge= line",
       {"Titel", "Version", "L\x84nge=      0", "eins", "", "drei"},
       {"eins", "", "drei"}},
      {"a second L\x84nge= line is text", {"L\x84nge= 1", "L\x84nge= 2"}, {"L\x84nge= 2"}},
      {"L\x84nge= anywhere in the line", {"xx L\x84nge=123", "eins"}, {"eins"}},
      {"78 characters stay, longer lines lose the rest",
       {"L\x84nge=", w78, w78 + "yz", "kurz"},
       {w78, w78, "kurz"}},
      {"only the header", {"L\x84nge=      0"}, {}},
  };
  // An empty line after the header stays a line of its own, and a line of 80 characters gives one
  // line of 78, with no second line for the rest.
  for (const Case& c : cases) EXPECT_EQ(manualTextLines(c.file), c.text) << c.what;
}

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    // The label is copied while the viewer or question is still waiting, because the tests can
    // look at it only after the exception has left the call.
    backend.atScriptEnd = [this] { waitingContext_ = std::string(contextLabel(ed_.s.helpTopic)); };
    EditorState& s = ed_.s;
    s.carried.helpPath = "D:\\ORVELLED.DOC";
    s.configRead = true;
    s.config.keyHelp = extendedKey(59);
    ed_.mainScreenColours(15, 0);  // the status colour left unset
    ed_.dialogColours();
    s.colours.colorDialogInput = 1;
    s.colours.colorListFrame = 11;
    s.colours.colorListText = 15;
    s.colours.colorListBg = 1;
    s.layout.rightMargin = 78;
    s.text.reset(100);
  }

  EditorState& s() { return ed_.s; }

  // A manual with the text lines "Zeile 1" .. "Zeile n".
  void writeManual(int n) {
    // Binary mode keeps each CR LF as written. The stream closes on return, so the whole file is
    // on disk before the viewer reads it.
    std::ofstream out(root_ + "/ORVELLED.DOC", std::ios::binary);
    out << "Handbuch\r\nL\x84nge=      0\r\n";
    for (int i = 1; i <= n; ++i) out << "Zeile " << i << "\r\n";
  }
  void keys(const std::string& script) { backend.setScript(parseKeyScript(script)); }
  // Runs the viewer until the script is used up (the viewer still open).
  void viewUntilScriptEnds() {
    // A viewer that closed too early would return without throwing and fail here.
    EXPECT_THROW(showManual(s(), s().carried.helpPath), ScriptFinished);
  }
  std::string row(int r) {
    std::string t = ed_.machine.screen.rowText(r);
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the result is an empty
    // string.
    return t.substr(0, t.find_last_not_of(' ') + 1);
  }

  testing_fs::ScratchDir scratch_{"help"};  // declared first: outlives the editor
  const std::string root_ = scratch_.path();
  // Needs root_ for the drive mapping, so it must stay declared after it; backend refers into this
  // object and must come later still.
  testing_editor::TestEditor<testing_editor::ProbingBackend> ed_{testing_editor::mappedDrives("D=" + root_)};
  testing_editor::ProbingBackend& backend = ed_.backend;
  // The context while the viewer waited for the key after the script's end.
  std::string waitingContext() const { return waitingContext_; }
  std::string waitingContext_;
};

// A page is 21 lines, rows 2 to 22, so the last possible top line is n - 20. With 50 lines two
// page downs go from 1 to 22 and then to 30, not 43; a page up from there gives 30 - 21 = 9. The
// label tells whether everything fits, or whether the page is the first, the last or between.
TEST_F(ViewerTest, PagingAndContexts) {
  struct Case {
    int lines;
    // The letters H, I, P and Q have the codes 72, 73, 80 and 81, which are also the second bytes
    // of the extended keys Up, PgUp, Down and PgDn. The row that types them checks that a plain
    // letter does not scroll: the top stays at 6.
    const char* keys;
    int top;  // manual line on row 2
    const char* context;
  } cases[] = {
      {21, "Runter Bild_runter", 1, "doc.esc"},
      {5, "Runter", 1, "doc.esc"},
      {0, "Bild_runter", 0, "doc.esc"},
      {22, "", 1, "doc.anfang"},
      {22, "Runter", 2, "doc.ende"},
      {22, "Runter Runter", 2, "doc.ende"},
      {22, "Bild_runter", 2, "doc.ende"},
      {22, "Bild_runter Hoch", 1, "doc.anfang"},
      {50, "Runter", 2, "doc.mitte"},
      {50, "Bild_runter Bild_runter", 30, "doc.ende"},
      {50, "Bild_runter Bild_runter Bild_hoch", 9, "doc.mitte"},
      {50, "Bild_hoch Hoch", 1, "doc.anfang"},
      {50, "Runter Runter Bild_hoch", 1, "doc.anfang"},
      {50, "Runter Runter Runter Runter Runter H I P Q", 6, "doc.mitte"},
      {50, "Runter Strg+H Strg+I Enter Links Rechts Pos1 F1", 2, "doc.mitte"},
      {50, "Shift+Runter Shift+Runter", 3, "doc.mitte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + " lines, keys " + c.keys);
    writeManual(c.lines);
    keys(c.keys);
    viewUntilScriptEnds();
    EXPECT_EQ(waitingContext(), c.context);
    EXPECT_EQ(row(2), c.top == 0 ? std::string() : " Zeile " + std::to_string(c.top));
  }
}

// The DOS limit of 750 lines is gone: the last page of a long manual shows
// its real last lines.
TEST_F(ViewerTest, LongManualIsKeptWhole) {
  writeManual(2000);
  std::string script;
  for (int i = 0; i < 100; ++i) script += "Bild_runter ";
  keys(script);
  viewUntilScriptEnds();
  EXPECT_EQ(row(2), " Zeile 1980");
  EXPECT_EQ(row(22), " Zeile 2000");
  EXPECT_EQ(waitingContext(), "doc.ende");
}

TEST_F(ViewerTest, EscGivesBackScreenCursorAndColours) {
  writeManual(60);
  Screen& sc = ed_.machine.screen;
  // Neighbouring cells get different characters and attributes, so a restore that is shifted or
  // incomplete shows up in the comparison.
  for (int r = 1; r <= 25; ++r)
    for (int col = 1; col <= 80; ++col)
      sc.video.set(r, col, static_cast<uint8_t>(r * 80 + col), static_cast<uint8_t>(r + col));
  sc.cursor = CursorState{7, 33, true, 4, 7};
  sc.color(14, 5);
  const VideoMemory before = sc.video;
  const CursorState cursorBefore = sc.cursor;
  s().helpTopic = contextNamed("dat.ueberschr");
  keys("Bild_runter Runter Warte:30 Esc");
  showManual(s(), s().carried.helpPath);
  EXPECT_TRUE(sc.video == before);
  EXPECT_EQ(sc.cursor, cursorBefore);
  EXPECT_EQ(sc.fg(), 14);
  EXPECT_EQ(sc.bg(), 5);
  EXPECT_EQ(contextLabel(s().helpTopic), "dat.ueberschr");  // the caller's context
  EXPECT_EQ(s().lastKeyTime, ed_.machine.steadySeconds());
  // Without this the equality above would also hold if both times were still 0.
  EXPECT_GT(s().lastKeyTime, 0);
}

TEST_F(ViewerTest, CursorHiddenWhileOpen) {
  writeManual(30);
  // Switched on first, so that a hidden cursor at the end can only come from the viewer.
  ed_.machine.screen.cursor.visible = true;
  keys("Runter");
  viewUntilScriptEnds();
  EXPECT_FALSE(backend.lastCursor.visible);
}

TEST_F(ViewerTest, MissingManualNamesTheFileOnly) {
  s().carried.helpPath = "D:\\HILFE\\FEHLT.DOC";
  keys("x");
  showManual(s(), s().carried.helpPath);
  EXPECT_EQ(backend.beeps, 1);
  std::string box;
  // The box is read from the last frame presented, which still holds it after the key has ended
  // the call.
  for (int col = 1; col <= 80; ++col) box += static_cast<char>(backend.lastVideo.ch(18, col));
  // The literal is split after \x81 because the c that follows is a hex digit and would be taken
  // into the escape.
  EXPECT_NE(box.find("  Die Datei FEHLT.DOC fehlt ...  ---  Taste dr\x81" "cken  ---  \xBA"),
            std::string::npos)
      << box;
  EXPECT_EQ(contextLabel(s().helpTopic), "basix");
}

class YesNoTest : public ViewerTest {
 protected:
  const std::string question = " Die Datei D:\\BRIEF.ASC abspeichern ?    /   ";
  YesNo ask(const std::string& script) {
    keys(script);
    return askYesNo(s(), question, ScreenContext::OverwriteQuestion);
  }
};

TEST_F(YesNoTest, Answers) {
  writeManual(30);
  struct Case {
    const char* keys;
    YesNo answer;
  } cases[] = {
      {"j", YesNo::Yes},
      {"J", YesNo::Yes},
      {"n", YesNo::No},
      {"N", YesNo::No},
      {"Esc", YesNo::Cancelled},
      {"x Y Enter Leer F2 ; Code:0 N", YesNo::No},
      // The help key shows the manual: its n is a viewer key (ignored), Esc
      // closes it, and the question is asked again.
      {"F1 n Esc j", YesNo::Yes},
      {"F1 Bild_runter Esc F1 Esc Esc", YesNo::Cancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // An ignored key leaves the question waiting, so each script needs a final key that answers
    // it; otherwise ScriptFinished would fail the test. In the last case the first two Esc close
    // the manual and only the third cancels.
    EXPECT_EQ(ask(c.keys), c.answer);
    EXPECT_EQ(contextLabel(s().helpTopic), "basix");
  }
}

TEST_F(YesNoTest, ButtonsOverTheLastSevenCharacters) {
  ask("n");
  const Screen& sc = ed_.machine.screen;
  // The question has 45 characters and starts in column 6, so its last seven begin at 6 + 45 - 7 =
  // 44, one less than its length. Their own slash lands on c + 3, between the buttons.
  const int c = static_cast<int>(question.size()) - 1;  // column of the first half block
  EXPECT_EQ(row(18).substr(5, question.size() - 8), question.substr(0, question.size() - 8));
  EXPECT_EQ(sc.charAt(18, c), 0xDE);
  EXPECT_EQ(sc.charAt(18, c + 1), 'J');
  EXPECT_EQ(sc.charAt(18, c + 2), 0xDD);
  EXPECT_EQ(sc.charAt(18, c + 3), '/');
  EXPECT_EQ(sc.charAt(18, c + 4), 0xDE);
  EXPECT_EQ(sc.charAt(18, c + 5), 'N');
  EXPECT_EQ(sc.charAt(18, c + 6), 0xDD);
  EXPECT_EQ(sc.attrAt(18, c + 1), makeAttr(0, 7));
  // The half blocks have the button's two colours swapped, so the half next to the letter matches
  // the button's background and widens it.
  EXPECT_EQ(sc.attrAt(18, c), makeAttr(7, 0));
  EXPECT_EQ(sc.charAt(17, 7), '[');
}

TEST_F(YesNoTest, HelpInsideTheQuestionKeepsTheBoxAndItsContext) {
  writeManual(30);
  keys("F1 Esc");
  // The one Esc closes only the manual; the question then waits for a key the script no longer
  // has.
  EXPECT_THROW(askYesNo(s(), question, ScreenContext::OverwriteQuestion), ScriptFinished);
  // Back in the question: its box is on screen again and its context holds.
  EXPECT_EQ(waitingContext(), "dat.ueberschr");
  EXPECT_NE(row(18).find("abspeichern ?"), std::string::npos);
}

TEST_F(YesNoTest, EscRepaintsTheTextRowsUnderTheBox) {
  s().text.setLine(14, "Zeile vierzehn");
  s().text.setLine(15, "Zeile f\x81nfzehn");
  s().text.extendTo(20);
  EXPECT_EQ(ask("Esc"), YesNo::Cancelled);
  EXPECT_EQ(row(17), "\xB3Zeile vierzehn" + std::string(64, ' ') + "\xB0");
  EXPECT_EQ(row(18), "\xB3Zeile f\x81nfzehn" + std::string(64, ' ') + "\xB0");
  EXPECT_EQ(row(19), "\xB3" + std::string(78, ' ') + "\xB0");
}

}  // namespace
}  // namespace orv

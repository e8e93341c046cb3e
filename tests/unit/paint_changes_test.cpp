// The repaint before each key wait: what it leaves on the screen must be
// what drawing the whole window anew would show, and it must leave alone
// what did not change.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/cursor_commands.h"
#include "core/display.h"
#include "edit/editing.h"
#include "editor_fixture.h"
#include "textops/block_marking.h"
#include "textops/block_transfer.h"
#include "ui/dialog_scope.h"

namespace orv {
namespace {

class PaintChangesTest : public testing_editor::EditorTest<> {
 protected:
  void SetUp() override {
    plainMainScreen();
    s.colours.colorBlockFg = 0;
    s.colours.colorBlockBg = 3;
    s.insertMode = true;
    testing_editor::Lines lines;
    for (int n = 1; n <= 60; ++n) lines.push_back("Zeile " + std::to_string(n));
    setText(lines, 200);
    at(1, 2);
    drawMainScreen(s);
    redrawWindow(s);
  }

  SavedRows wholeScreen() { return machine.screen.saveRows(1, 25); }
};

// Each step as a command leaves it, then painted; a full redraw afterwards
// must change nothing. The steps run one after another on one text, so each
// starts from what the one before painted.
TEST_F(PaintChangesTest, EachRepaintShowsWhatAFullRedrawShows) {
  const std::pair<const char*, std::function<void(EditorState&)>> steps[] = {
      {"down inside the window", [](EditorState& e) { cursorDown(e); }},
      {"down past the window scrolls",
       [](EditorState& e) {
         for (int i = 0; i < 25; ++i) cursorDown(e);
       }},
      {"page down", pageDown},
      {"up past the window scrolls back",
       [](EditorState& e) {
         for (int i = 0; i < 22; ++i) cursorUp(e);
       }},
      {"a typed character", [](EditorState& e) { typeCharacter(e, "x"); }},
      {"Enter in mid-text moves the lines below", enterKey},
      {"Backspace joins them again", backspace},
      {"a deleted line", deleteLine},
      {"an inserted empty line", insertEmptyLine},
      {"a block marked", [](EditorState& e) { e.text.setBlock(e.view.curLine - 2, e.view.curLine + 3); }},
      {"the block extended down", extendBlockDown},
      {"the block shrunk up", shrinkBlockUp},
      {"the block copied", copyBlock},
      {"the block deleted", deleteBlock},
      {"the status line to the bottom", toggleStatusPosition},
      {"a wider left margin",
       [](EditorState& e) {
         e.layout.leftMargin = 5;
         e.view.curCol = 7;
       }},
      {"other block colours",
       [](EditorState& e) {
         e.text.setBlock(e.view.curLine, e.view.curLine);
         e.colours.colorBlockBg = 5;
       }},
      {"the end of the text", docEnd},
      {"the start of the text", docStart},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    step(s);
    paintChanges(s);
    const SavedRows painted = wholeScreen();
    redrawWindow(s);
    EXPECT_EQ(wholeScreen(), painted);
  }
}

// With nothing changed the repaint draws no row: a box shown over the
// window until the next key (a hint) stays, and only rows of changed lines
// are drawn over it.
TEST_F(PaintChangesTest, RowsOfUnchangedLinesAreLeftAsTheyAre) {
  at(5, 2);
  paintChanges(s);
  Screen& sc = machine.screen;
  sc.printAt(10, 3, "HINWEIS");
  sc.printAt(12, 3, "HINWEIS");
  cursorLeft(s);
  cursorRight(s);
  paintChanges(s);
  EXPECT_EQ(sc.rowText(10).substr(2, 7), "HINWEIS");
  s.text.setLine(9, "neu");  // the line shown in row 12
  paintChanges(s);
  EXPECT_EQ(sc.rowText(10).substr(2, 7), "HINWEIS");
  EXPECT_EQ(sc.rowText(12).substr(1, 7), "neu    ");
}

// A dialog gives back the rows it covered as they were when it opened; the
// window painted inside it meanwhile (a scroll) must not be taken for what
// the screen shows once the copy is back.
TEST_F(PaintChangesTest, RowsGivenBackOlderThanAPaintAreDrawnAgain) {
  {
    DialogScope scope(s, ScreenContext::Search, {}, {s.rows.firstText, s.rows.lastText});
    for (int i = 0; i < 30; ++i) cursorDown(s);
    paintChanges(s);
  }
  paintChanges(s);
  const SavedRows painted = wholeScreen();
  redrawWindow(s);
  EXPECT_EQ(wholeScreen(), painted);
  EXPECT_EQ(machine.screen.rowText(s.rows.firstText).substr(1, 8), "Zeile 12");
}

}  // namespace
}  // namespace orv

#include <gtest/gtest.h>

#include <string>

#include "editor_fixture.h"
#include "textops/format.h"

namespace orv {
namespace {

using testing_editor::Lines;

class ParagraphFormatTest : public testing_editor::EditorTest<> {
 protected:
  void SetUp() override {
    s.configRead = true;
    mainScreenColours(15);
    plainRuler();
    margins(0, 20);
  }
};

TEST_F(ParagraphFormatTest, ParagraphAroundTheCursorLine) {
  // With left margin 10 a line of at most 10 characters ends the paragraph
  // upwards; downwards only an empty line does.
  const Lines text = {"Titelzeile", "eine lange Zeile", "noch eine Zeile", "kurz", "letzte Zeile", "", "danach"};
  struct Case {
    int lm;
    int32_t line, from, to;
  } cases[] = {
      {10, 3, 2, 5}, {10, 2, 2, 5}, {10, 5, 5, 5}, {10, 4, 5, 5},  // a short line starts nothing upwards
      {10, 1, 2, 5}, {10, 6, 7, 5},                                 // empty line: empty range
      {10, 7, 8, 7},                                                // short: nothing to format
      {0, 3, 1, 5},  {0, 6, 7, 5},  {0, 7, 7, 7},
  };
  setText(text);
  for (const Case& c : cases) {
    margins(c.lm, c.lm + 30);
    const LineRange r = paragraphAround(s, c.line);
    EXPECT_EQ(r.from, c.from) << "lm " << c.lm << " line " << c.line;
    EXPECT_EQ(r.to, c.to) << "lm " << c.lm << " line " << c.line;
  }
}

TEST_F(ParagraphFormatTest, CursorGoesToTheNextParagraphAndTheWindowFollows) {
  struct Case {
    Lines text;
    int32_t line, top;
    int32_t expectedLine, expectedTop;
  } cases[] = {
      {{"a b", "c d", "", "", "e f"}, 1, 1, 5, 1},
      {{"a b", "c d"}, 2, 1, 2, 1},  // the last paragraph: the cursor stays on its last line
      {{"", "", "a b"}, 1, 1, 3, 1},  // on an empty line: to the next text
      {{"a b", "", "c d"}, 1, 1, 3, 1},
  };
  for (const Case& c : cases) {
    setText(c.text);
    at(c.line, 5, c.top);
    formatParagraph(s, FormatKind::Right);
    EXPECT_EQ(s.view.curLine, c.expectedLine);
    EXPECT_EQ(s.view.topLine, c.expectedTop);
    EXPECT_EQ(cursorRow(s), s.rows.firstText + (s.view.curLine - s.view.topLine));
  }

  // Past the last row the window scrolls.
  Lines longer(30, "a b");
  longer[24] = "";
  setText(longer);
  at(20, 2);
  formatParagraph(s, FormatKind::Left);
  EXPECT_EQ(s.view.curLine, 26);
  EXPECT_EQ(cursorRow(s), s.rows.lastText);
  EXPECT_EQ(s.view.topLine, 26 - 19);
}

TEST_F(ParagraphFormatTest, JustifyLeavesTheLastLineOfTheParagraph) {
  setText({"aa bb cc", "dd ee", "ff gg", "", "hh ii"});
  at(2, 2);
  formatParagraph(s, FormatKind::Justify);
  EXPECT_EQ(text(), (Lines{"aa       bb       cc", "dd                ee", "ff gg", "", "hh ii"}));
  EXPECT_EQ(s.view.curLine, 5);
  EXPECT_TRUE(s.text.modified());
}

TEST_F(ParagraphFormatTest, MenuCommandOnTheCursorLineOrTheBlock) {
  s.config.keyFormatMenu = KeyCode{'\0', 33};
  // Without a block the cursor line is justified even before an empty line.
  setText({"aa bb", ""});
  at(1, 2);
  runFormatCommand(s, "b", 0, 20, false);
  EXPECT_EQ(text(), (Lines{"aa                bb", ""}));

  // In a block a line is justified only when the next one is longer than
  // the left margin.
  setText({"aa bb", "cc dd", "ee", "ff gg", "hh"});
  s.text.setBlock(1, 4);
  runFormatCommand(s, "B", 2, 22, false);
  // (A single word is centred.)
  EXPECT_EQ(text(), (Lines{"aa                bb", "cc dd", "         ee", "ff gg", "hh"}));

  // The menu key again keeps the command pending.
  s.prefix = PrefixMode::FormatMenu;
  runFormatCommand(s, s.config.keyFormatMenu, 0, 20, false);
  EXPECT_EQ(s.prefix, PrefixMode::FormatMenu);
  runFormatCommand(s, "\x1B", 0, 20, false);
  EXPECT_EQ(s.prefix, PrefixMode::None);
  EXPECT_EQ(contextLabel(s.helpTopic), "basix");
}

}  // namespace
}  // namespace orv

#include "textops/block_format.h"

#include <gtest/gtest.h>

#include <string>

#include "editor_fixture.h"
#include "platform/machine/key_notation.h"

namespace orv {
namespace {

using testing_editor::Lines;

class BlockFormatTest : public testing_editor::EditorTest<> {
 protected:
  void SetUp() override {
    plentyOfMemory();
    s.configRead = true;
    mainScreenColours(15);
    dialogColours();
    plainRuler();
    margins(0, 78);
  }

  void script(const std::string& keys) { backend.setScript(parseKeyScript(keys)); }
  void block(int32_t from, int32_t to) {
    s.text.setBlock(from, to);
  }
  // Margins left and right as the dialog shows them, then the format letter.
  static std::string choose(int left, int right, const char* letter) {
    return "Entf \"" + std::to_string(left) + "\" Enter Entf \"" + std::to_string(right) + "\" Enter \"j\" \"" +
           letter + "\"";
  }
};

TEST_F(BlockFormatTest, JustifiesEveryLineFollowedByTextAndKeepsEmptyLinesEmpty) {
  setText({"aaaa bbbb cccc dddd eeee ffff", "", "gggg hhhh", "  ", "mm nn"});
  block(1, 4);
  at(1, 2);
  // Width 20 from column 5 of the paper on.
  script(choose(5, 26, "b"));
  formatBlockToMargins(s);
  EXPECT_EQ(text(), (Lines{"     aaaa  bbbb cccc dddd", "     eeee ffff", "", "     gggg hhhh", "", "mm nn"}));
  EXPECT_EQ(s.text.blockStart(), 1);
  EXPECT_EQ(s.text.blockEnd(), 5);
  EXPECT_TRUE(s.text.modified());
}

TEST_F(BlockFormatTest, LastBlockLineIsJustifiedWhenTextFollows) {
  setText({"aa bb cc dd", "ee ff"});
  block(1, 1);
  at(1, 2);
  script(choose(0, 21, "B"));
  formatBlockToMargins(s);
  // Width 20: "aa bb cc dd" fits and is followed by a line of text.
  EXPECT_EQ(text(), (Lines{"aa    bb    cc    dd", "ee ff"}));
}

TEST_F(BlockFormatTest, RefusesATextThatWouldNotFitBeforeChangingIt) {
  const Lines before = {"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj", "x"};
  // Re-broken to width 19 the block needs three lines and the text four:
  // refused with a capacity of three, done with four.
  setText(before, 3);
  block(1, 1);
  at(1, 2);
  script(choose(0, 20, "l"));
  EXPECT_THROW(formatBlockToMargins(s), ScriptFinished);  // the error box waits
  EXPECT_EQ(machine.screen.rowText(18).substr(5, 33), "  Der Text w\x81rde zu lang werden  ");
  EXPECT_EQ(text(), before);
  EXPECT_EQ(s.text.blockEnd(), 1);

  setText(before, 4);
  block(1, 1);
  script(choose(0, 20, "l"));
  formatBlockToMargins(s);
  EXPECT_EQ(text(), (Lines{"aaaa bbbb cccc dddd", "eeee ffff gggg hhhh", "iiii jjjj", "x"}));
}

TEST_F(BlockFormatTest, CancelledDialogOrEscInTheMenuChangesNothing) {
  const Lines before = {"aa bb cc dd ee ff gg hh ii jj kk", ""};
  for (const char* keys : {"Esc", "Entf \"5\" Enter Esc", "Entf \"5\" Enter Enter \"j\" Esc"}) {
    setText(before);
    block(1, 1);
    at(1, 2);
    s.text.setModified(false);
    script(keys);
    formatBlockToMargins(s);
    EXPECT_EQ(text(), before) << keys;
    EXPECT_EQ(contextLabel(s.helpTopic), "basix") << keys;
  }
}

}  // namespace
}  // namespace orv

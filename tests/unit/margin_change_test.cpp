#include "textops/margin_change.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/display.h"
#include "editor_fixture.h"
#include "platform/machine/keys.h"
#include "textops/margins_dialog.h"

namespace orv {
namespace {

using testing_editor::EditorTest;
using testing_editor::Lines;

class MarginChangeTest : public EditorTest<> {
 protected:
  void SetUp() override {
    plentyOfMemory();
    textCapacity = 200;
    s.configRead = true;
    s.config.rewrapOnMarginChange = true;
    mainScreenColours(15);
    plainRuler();
    margins(0, 78);
    setText({""});
    at(1, 2);
  }

  std::string tabs() const {
    std::string t;
    for (int p : s.layout.tabStops) t += std::to_string(p) + " ";
    return t;
  }
};

TEST_F(MarginChangeTest, TextIsBrokenOrRefilledToTheNewWidth) {
  struct Case {
    int l0, r0, l1, r1;
    bool rewrap;
    Lines before, after;
  } cases[] = {
      // Narrower: the long line is broken, the short one left alone.
      {0, 78, 0, 10, true, {"aaa bbb ccc ddd", "eee"}, {"aaa bbb", "ccc ddd", "eee"}},
      {0, 78, 20, 30, true, {"aaa bbb ccc ddd"}, {"aaa bbb", "ccc ddd"}},
      // Wider: the paragraph is refilled, the empty line ends it.
      {0, 10, 0, 78, true, {"aaa bbb", "ccc ddd", "", "eee"}, {"aaa bbb ccc ddd", "", "eee"}},
      {0, 10, 0, 78, false, {"aaa bbb", "ccc ddd"}, {"aaa bbb", "ccc ddd"}},
      // The same width further right: nothing to re-break.
      {0, 20, 10, 30, true, {"aaa bbb", "ccc ddd"}, {"aaa bbb", "ccc ddd"}},
      // Narrower never refills.
      {0, 30, 0, 20, true, {"aaa bbb", "ccc ddd"}, {"aaa bbb", "ccc ddd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.l0 << "/" << c.r0 << " -> " << c.l1 << "/" << c.r1 << " " << c.rewrap);
    margins(c.l0, c.r0);
    s.config.rewrapOnMarginChange = c.rewrap;
    setText(c.before);
    at(1, c.l0 + 5);
    applyMarginChange(s, c.l1, c.r1);
    paintChanges(s);  // as the main loop does before the next key
    EXPECT_EQ(text(), c.after);
    EXPECT_EQ(s.layout.leftMargin, c.l1);
    EXPECT_EQ(s.layout.rightMargin, c.r1);
    // The window shows the text at the new left margin.
    EXPECT_EQ(s.screen().rowText(s.rows.firstText).substr(static_cast<size_t>(c.l1 + 1), c.after[0].size()),
              c.after[0]);
    EXPECT_EQ(s.screen().charAt(s.rows.firstText, c.l1 + 1), 0xB3);
    EXPECT_EQ(s.screen().charAt(s.rows.ruler, c.r1 + 2), 0xB3);
  }
}

TEST_F(MarginChangeTest, TabStopsMoveWithTheLeftMargin) {
  struct Case {
    int l0, l1;
    std::vector<int> marks;  // ruler positions with a tab stop before
    std::string stops;       // tabStops afterwards
  } cases[] = {
      {0, 5, {9, 17, 77}, "0 14 22 0 0 0 0 0 0 0 0 0 0 0 0 0 "},   // 77 + 5 falls off the ruler
      {10, 4, {5, 9, 77}, "0 3 71 0 0 0 0 0 0 0 0 0 0 0 0 0 "},    // 5 - 6 falls off too
      {3, 3, {2, 79}, "0 2 79 0 0 0 0 0 0 0 0 0 0 0 0 0 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.l0 << " -> " << c.l1);
    margins(c.l0, 60);
    s.layout.rulerLine = std::string(80, '~');
    for (int p : c.marks) s.layout.rulerLine[static_cast<size_t>(p - 1)] = '\x12';
    s.layout.tabStops.fill(0);
    applyMarginChange(s, c.l1, 60);
    EXPECT_EQ(s.layout.rulerLine.size(), 80u);
    EXPECT_EQ(tabs(), c.stops);
    for (int p = 1; p <= 80; ++p) {
      const bool stop = c.stops.find(" " + std::to_string(p) + " ") != std::string::npos;
      EXPECT_EQ(s.layout.rulerLine[static_cast<size_t>(p - 1)], stop ? '\x12' : '~') << "Position " << p;
    }
  }
}

TEST_F(MarginChangeTest, BlockCursorAndModifiedFlag) {
  struct Case {
    int l1, r1;
    int32_t wantBlockStart;
  } cases[] = {{0, 40, 0}, {5, 60, 0}, {0, 60, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.l1 << "/" << c.r1);
    margins(0, 60);
    setText({"eins", "zwei", "drei"});
    s.text.setBlock(2, 3);
    s.text.setModified(false);
    at(2, 5);
    applyMarginChange(s, c.l1, c.r1);
    paintChanges(s);  // as the main loop does before the next key
    // Only a changed margin removes the block; unchanged margins still
    // count as an edit.
    EXPECT_EQ(s.text.blockStart(), c.wantBlockStart);
    EXPECT_EQ(s.text.blockEnd(), c.wantBlockStart ? 3 : 0);
    EXPECT_TRUE(s.text.modified());
    EXPECT_EQ(s.view.curLine, 2);
    EXPECT_EQ(cursorRow(s), s.rows.firstText + 1);
    EXPECT_EQ(s.view.curCol, c.l1 + 2);
  }
  // A refilled text that ends above the cursor line sends the cursor home.
  margins(0, 10);
  setText({"aaa", "bbb", "ccc", "ddd"});
  at(4, 3);
  applyMarginChange(s, 0, 78);
  EXPECT_EQ(text(), Lines{"aaa bbb ccc ddd"});
  EXPECT_EQ(s.view.curLine, 1);
  EXPECT_EQ(s.view.topLine, 1);
  EXPECT_EQ(cursorRow(s), s.rows.firstText);
  EXPECT_EQ(s.view.curCol, 2);
}

// Esc in the margins dialog leaves a text that fits its margins as it was:
// not modified (the end asks no question), the cursor where
// it stood, no change reported. A line too long for the margins is still broken.
TEST_F(MarginChangeTest, DialogLeftWithEscChangesOnlyWhatDoesNotFit) {
  struct Case {
    const char* what;
    Lines before, after;
    bool modified;
  } cases[] = {
      {"text that fits", {"aaa bbb", "ccc"}, {"aaa bbb", "ccc"}, false},
      {"a line too long", {std::string(30, 'a') + " bbb"}, {std::string(30, 'a'), "bbb"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    margins(0, 32);
    setText(c.before);
    s.text.setModified(false);
    s.text.takeDirty();
    at(1, 4);
    // Esc in the first field: it empties the field and leaves the dialog.
    backend.pushKey(KeyEvent{keys::kEsc});
    marginsCommand(s);
    EXPECT_EQ(text(), c.after);
    EXPECT_EQ(s.text.modified(), c.modified);
    EXPECT_EQ(s.layout.rightMargin, 32);
    if (!c.modified) {
      EXPECT_TRUE(s.text.takeDirty().empty()) << "the text reported a change";
      EXPECT_EQ(s.view.curCol, 4);
    }
  }
}

// A re-break that runs out of memory half way would leave lines wider
// than the margins: the change is refused as a whole.
TEST_F(MarginChangeTest, ChangeWhoseReBreakCannotCompleteIsRefused) {
  Lines lines;
  for (int i = 0; i < 6; ++i) {
    lines.push_back("eins zwei drei vier fuenf sechs sieben acht neun zehn elf zwoelf dreizehn");
    lines.push_back("");
  }
  setText(lines);
  // Room for breaking about one line, not all six: a break costs a record
  // and a length byte, less the blank it breaks at.
  machine.textBudget = s.text.bytesUsed() + 15000 + TextBuffer::kRecordBytes + 2;
  backend.pushKey(KeyEvent{"\r"});
  EXPECT_FALSE(applyMarginChange(s, 0, 40));
  EXPECT_EQ(s.layout.leftMargin, 0);
  EXPECT_EQ(s.layout.rightMargin, 78);
  EXPECT_EQ(text(), lines);
  EXPECT_EQ(backend.beeps, 1);
  EXPECT_EQ(machine.screen.rowText(4).substr(1, 20), lines[0].substr(0, 20));

  // With the memory it needs the same change goes through.
  plentyOfMemory();
  EXPECT_TRUE(applyMarginChange(s, 0, 40));
  EXPECT_EQ(s.layout.rightMargin, 40);
  for (int32_t n = 1; n <= s.text.lineCount(); ++n) EXPECT_LE(s.text.length(n), 40) << n;
}

// A text that keeps characters without a CP437 code as UTF-8 bytes is
// re-broken between sequences, never inside one.
TEST_F(MarginChangeTest, UTF8SequencesStayWhole) {
  std::string euros;
  for (int i = 0; i < 12; ++i) euros += "\xE2\x82\xAC";
  setText({euros});
  s.text.setUtf8Sequences(true);
  ASSERT_TRUE(applyMarginChange(s, 0, 10));
  std::string joined;
  for (int32_t n = 1; n <= s.text.lineCount(); ++n) {
    const std::string line = s.text.line(n);
    EXPECT_EQ(line.size() % 3, 0u) << n;
    EXPECT_TRUE(line.empty() || static_cast<unsigned char>(line[0]) == 0xE2) << n;
    joined += line;
  }
  EXPECT_EQ(joined, euros);
}

}  // namespace
}  // namespace orv

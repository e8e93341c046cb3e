// Pasting into the editor in a pseudo-terminal (bracketed paste), and the
// window title it sets and gives back.
#include <gtest/gtest.h>

#include <string>

#include "editor_fixture.h"
#include "pty.h"

namespace {

using orvtest::kGuardMs;
using orvtest::visible;

class PasteAndTitle : public orvtest::EditorPtyTest {
 protected:
  void SetUp() override {
    startEditor(false);
    if (HasFatalFailure()) return;
    pty.waitQuiet(30, 2000);
  }
  bool rowShows(int row, const std::string& text) {
    return pty.rowText(row).find(text) != std::string::npos;
  }
};

TEST_F(PasteAndTitle, BlockOfMixedLineEndsGoesInAsText) {
  pty.send("xy");
  pty.send("\x1b[D");  // between x and y
  ASSERT_TRUE(pty.waitFor([&] { return rowShows(4, "xy"); }, kGuardMs)) << screenText();
  // CR LF and LF lines, umlauts, a snowman without a CP437 form, and the
  // bytes of Alt+X and Ctrl+Y, which must neither end the editor nor
  // delete a line.
  pty.send(std::string("\x1b[200~") + "Grüße aus\r\nMünchen\nein ☃ Schneemann\r\nAlt+X: \x1bx, Strg+Y: \x19.\n" +
           "\x1b[201~");
  ASSERT_TRUE(pty.waitFor([&] { return screenShows("als \"?\" eingef"); }, kGuardMs)) << screenText();
  EXPECT_TRUE(screenShows(" 1 Zeichen ohne CP437-Form als \"?\" eingefügt  -- Taste drücken -- ")) << screenText();
  pty.send(" ");
  ASSERT_TRUE(pty.waitFor([&] { return !screenShows("CP437-Form"); }, kGuardMs)) << screenText();
  // The text comes back row by row, the cursor last.
  pty.waitFor([&] { return rowShows(8, "│y ") && pty.cursorPos() == std::make_pair(8, 2); }, kGuardMs);
  EXPECT_TRUE(rowShows(4, "│xGrüße aus ")) << screenText();
  EXPECT_TRUE(rowShows(5, "│München ")) << screenText();
  EXPECT_TRUE(rowShows(6, "│ein ? Schneemann ")) << screenText();
  EXPECT_TRUE(rowShows(7, "│Alt+X: x, Strg+Y: . ")) << screenText();
  EXPECT_TRUE(rowShows(8, "│y ")) << screenText();
  EXPECT_FALSE(pty.ended());
  // The cursor stands where the pasted text ended: before the y.
  EXPECT_EQ(pty.cursorPos(), std::make_pair(8, 2)) << screenText();
  // Typing goes on there.
  pty.send("z");
  EXPECT_TRUE(pty.waitFor([&] { return rowShows(8, "│zy "); }, kGuardMs)) << screenText();
  // Undo takes back the z, then the whole paste in one step; redo brings
  // the paste back whole.
  pty.send("\x1b\x7f");
  ASSERT_TRUE(pty.waitFor([&] { return rowShows(8, "│y "); }, kGuardMs)) << screenText();
  pty.send("\x1b\x7f");
  EXPECT_TRUE(pty.waitFor([&] { return rowShows(4, "│xy ") && !rowShows(5, "München"); }, kGuardMs)) << screenText();
  EXPECT_EQ(pty.rowText(6).find("Schneemann"), std::string::npos) << screenText();
  pty.send("\x1b[2;3~");
  EXPECT_TRUE(pty.waitFor([&] { return rowShows(4, "│xGrüße aus ") && rowShows(8, "│y "); }, kGuardMs)) << screenText();
  EXPECT_EQ(quit(), std::optional<int>(0));
}

TEST_F(PasteAndTitle, TitleNamesTheDocumentAndIsGivenBack) {
  const std::string& out = pty.output();
  pty.waitFor([&] { return out.find("\x1b]0;NEU.ASC - ORVELL-EDT\x07") != std::string::npos; }, kGuardMs);
  const size_t push = out.find("\x1b[22;0t");
  const size_t title = out.find("\x1b]0;NEU.ASC - ORVELL-EDT\x07");
  ASSERT_NE(push, std::string::npos) << visible(out.substr(0, 300));
  ASSERT_NE(title, std::string::npos) << visible(out.substr(0, 300));
  EXPECT_LT(push, title);
  EXPECT_NE(out.find("\x1b[?2004h"), std::string::npos);
  const size_t mark = out.size();
  EXPECT_EQ(quit(), std::optional<int>(0));
  const std::string atEnd = pty.outputSince(mark);
  EXPECT_NE(atEnd.find("\x1b[23;0t"), std::string::npos) << visible(atEnd);
  EXPECT_NE(atEnd.find("\x1b[?2004l"), std::string::npos) << visible(atEnd);
  EXPECT_EQ(atEnd.find("\x1b]0;"), std::string::npos) << visible(atEnd);
}

}  // namespace

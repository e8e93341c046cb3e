// The mouse in a real terminal: the editor in an xterm-256color
// pseudo-terminal gets SGR mouse reports, as xterm sends them for a press,
// a drag and a release, and acts on them like the user clicked.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/machine/video_memory.h"
#include "editor_fixture.h"
#include "pty.h"

namespace {

using orvtest::kGuardMs;

using orv::kRows;
using orvtest::PtySession;
using orvtest::TempDir;
using orvtest::visible;

std::string press(int row, int col) { return "\x1b[<0;" + std::to_string(col) + ";" + std::to_string(row) + "M"; }
std::string dragTo(int row, int col) { return "\x1b[<32;" + std::to_string(col) + ";" + std::to_string(row) + "M"; }
std::string release(int row, int col) { return "\x1b[<0;" + std::to_string(col) + ";" + std::to_string(row) + "m"; }
std::string click(int row, int col) { return press(row, col) + release(row, col); }

class MousePty : public orvtest::EditorPtyTest {
 protected:
  void SetUp() override {
    startEditor(false);
    if (HasFatalFailure()) return;
    ASSERT_NE(pty.output().find("\x1b[?1002h"), std::string::npos) << "no mouse reports asked for";
    pty.waitQuiet(30, 2000);
  }

  void TearDown() override {
    if (pty.ended()) return;
    EXPECT_EQ(quit(), std::optional<int>(0));
  }

  bool rowShows(int row, const std::string& text) {
    return pty.waitFor([&] { return pty.rowText(row).find(text) != std::string::npos; }, kGuardMs);
  }
};

TEST_F(MousePty, ClicksInTheTextMoveTheCursor) {
  pty.send("Erste Zeile\rZweite\rDritte Zeile hier");
  ASSERT_TRUE(rowShows(2, "Ze 3 ")) << pty.rowText(2);
  ASSERT_TRUE(rowShows(2, "Sp 18")) << pty.rowText(2);

  // Beyond the end of line 2: just behind its last character.
  pty.send(click(5, 30));
  ASSERT_TRUE(rowShows(2, "Ze 2 ")) << pty.rowText(2);
  EXPECT_TRUE(rowShows(2, "Sp 7 ")) << pty.rowText(2);
  pty.waitFor([&] { return pty.cursorPos() == std::make_pair(5, 8); }, kGuardMs);
  EXPECT_EQ(pty.cursorPos(), std::make_pair(5, 8));

  // Inside line 1.
  pty.send(click(4, 4));
  ASSERT_TRUE(rowShows(2, "Ze 1 ")) << pty.rowText(2);
  EXPECT_TRUE(rowShows(2, "Sp 3 ")) << pty.rowText(2);
  pty.waitFor([&] { return pty.cursorPos() == std::make_pair(4, 4); }, kGuardMs);
  EXPECT_EQ(pty.cursorPos(), std::make_pair(4, 4));
}

TEST_F(MousePty, AClickOnAKeyLabelPressesItsKeyOnce) {
  // "- Statuszeile" on the lower key line: the status line goes down.
  pty.send(click(25, 25));
  ASSERT_TRUE(rowShows(23, "Se ")) << screenText();
  EXPECT_TRUE(rowShows(22, "\xE2\x96\x84"));  // the ruler marker for the status line below
  // The release ends the click: the key is not repeated.
  pty.waitQuiet(300, 2000);
  EXPECT_NE(pty.rowText(23).find("Se "), std::string::npos) << screenText();
  EXPECT_EQ(pty.rowText(2).find("Se "), std::string::npos) << screenText();
}

TEST_F(MousePty, DraggingTheRightMarginMarker) {
  pty.send("Ein Satz, der deutlich l\xc3\xa4nger ist als zwanzig Spalten");
  ASSERT_TRUE(rowShows(4, "zwanzig Spalten")) << screenText();
  // The right marker of the ruler is in column 80; the status line shows
  // the column while the button is held.
  pty.send(press(3, 80));
  pty.send(dragTo(3, 50));
  pty.send(dragTo(3, 31));
  ASSERT_TRUE(rowShows(2, "Sp 30")) << pty.rowText(2);
  pty.send(release(3, 31));
  // Right margin 29: the scroll bar stands in column 31 and the text is
  // broken to 29 columns.
  ASSERT_TRUE(pty.waitFor([&] { return pty.cell(4, 31).ch == U'\u2191'; }, kGuardMs)) << screenText();
  EXPECT_EQ(pty.cell(3, 31).ch, U'\u2502');
  EXPECT_TRUE(rowShows(4, "Ein Satz, der deutlich l\xc3\xa4nger\xe2\x86\x91")) << screenText();
  EXPECT_TRUE(rowShows(5, "ist als zwanzig Spalten")) << screenText();
}

}  // namespace

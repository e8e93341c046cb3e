// The preview's picture in a pseudo-terminal: the kind of output follows
// what the terminal answers to the device attributes request.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor_fixture.h"
#include "pty.h"

namespace {

using orvtest::kGuardMs;
using orvtest::visible;

class GraphicsPty : public orvtest::EditorPtyTest {
 protected:
  // Opens the preview on page 1 and waits until its labels are drawn and
  // the output holds the picture drawn says it should. Returns the output
  // from the request on.
  std::string openPreview(const std::function<bool(const std::string&)>& drawn) {
    pty.waitQuiet(30, 2000);
    const size_t mark = pty.output().size();
    pty.send("\x1bv");
    EXPECT_TRUE(pty.waitFor([&] { return screenShows("Seitenvorschau beginnend mit Seite (1-1)"); }, kGuardMs))
        << screenText();
    pty.send("\r");
    EXPECT_TRUE(pty.waitFor([&] { return screenShows("S E I T E N V O R S C H A U"); }, kGuardMs)) << screenText();
    // The picture may come well after the labels on a loaded machine.
    pty.waitFor([&] { return drawn(pty.outputSince(mark)) && screenShows("Anzahl der Seiten :"); }, kGuardMs);
    return pty.outputSince(mark);
  }

  static bool hasQuarterBlocks(const std::string& out) {
    // U+2596..U+259F in UTF-8: E2 96 96..9F; U+2580 E2 96 80, U+2584, U+258C, U+2590.
    for (size_t i = 0; i + 2 < out.size(); ++i)
      if (out.compare(i, 2, "\xE2\x96") == 0) {
        const unsigned char c = static_cast<unsigned char>(out[i + 2]);
        if ((c >= 0x96 && c <= 0x9F) || c == 0x80 || c == 0x84 || c == 0x8C || c == 0x90) return true;
      }
    return false;
  }

  void expectBlockPatterns() {
    const std::string out = openPreview(hasQuarterBlocks);
    EXPECT_EQ(out.find("\x1bP"), std::string::npos);
    EXPECT_TRUE(hasQuarterBlocks(out)) << visible(out.substr(0, 300));
    EXPECT_TRUE(screenShows("Anzahl der Seiten :")) << screenText();
    closePreview();
    EXPECT_NE(pty.rowText(25).find("Alt-X - Ende"), std::string::npos) << screenText();
  }

  void closePreview() {
    pty.send("\x1b");
    EXPECT_TRUE(pty.waitFor([&] { return !screenShows("S E I T E N V O R S C H A U") && pty.rowText(1).rfind(" ORVELL-EDT", 0) == 0; }, kGuardMs))
        << screenText();
  }
};

TEST_F(GraphicsPty, ATerminalWithSixelGetsASixelImage) {
  startEditor(false);
  if (HasFatalFailure()) return;
  pty.deviceAttributes = std::string("\x1b[?62;4;22c");
  const std::string out = openPreview([](const std::string& o) { return o.find("\x1bP0;1;0q") != std::string::npos; });
  EXPECT_NE(out.find("\x1bP0;1;0q"), std::string::npos) << visible(out.substr(0, 300));
  EXPECT_FALSE(hasQuarterBlocks(out));
  // Text stays ordinary cells.
  EXPECT_TRUE(screenShows("Anzahl der Seiten :")) << screenText();
  closePreview();
  EXPECT_NE(pty.rowText(25).find("Alt-X - Ende"), std::string::npos) << screenText();
}

// libvterm's own answer names no sixel; a silent terminal gets the same
// after the short wait.
TEST_F(GraphicsPty, ATerminalWithoutSixelGetsBlockPatterns) {
  startEditor(false);
  if (HasFatalFailure()) return;
  expectBlockPatterns();
}

TEST_F(GraphicsPty, ASilentTerminalGetsBlockPatterns) {
  startEditor(false);
  if (HasFatalFailure()) return;
  pty.deviceAttributes = std::string();
  expectBlockPatterns();
}

}  // namespace

namespace {

// Answers that come after the editor stopped waiting for them are no keys.
TEST_F(GraphicsPty, LateAnswersOfTheTerminalAreNotTyped) {
  startEditor(false);
  if (HasFatalFailure()) return;
  pty.waitQuiet(30, 2000);
  pty.send("\x1b[?62;4;22c");
  pty.send("\x1b_Gi=31;OK\x1b\\");
  pty.send("xy");
  EXPECT_TRUE(pty.waitFor([&] { return pty.rowText(4).find("xy") != std::string::npos; }, kGuardMs)) << screenText();
  EXPECT_EQ(pty.rowText(4).substr(0, 5), "\xE2\x94\x82xy") << screenText();  // "│xy"
}

}  // namespace

#include <gtest/gtest.h>

#include <memory>

#include "app/main_loop.h"
#include "core/display.h"
#include "platform/cp437.h"
#include "platform/headless_backend.h"
#include "platform/machine.h"

namespace orv {
namespace {

// The rows of the scroll-bar track that show the thumb.
std::vector<int> thumbRows(EditorState& s) {
  const uint8_t thumb = makeAttr(s.colours.colorBackground, s.colours.colorFrame);
  std::vector<int> rows;
  for (int r = s.rows.firstText + 1; r < s.rows.lastText; ++r)
    if (s.machine.screen.attrAt(r, s.layout.rightMargin + 2) == thumb) rows.push_back(r);
  return rows;
}

// The screen given back after the shell shows the thumb from before; the
// warning of the check after the shell draws the scroll bar anew, and the
// thumb must then stand where the editor believes it is, or the next box
// that repaints its rows leaves none or two.
TEST(DosShell, WarningAfterTheShellLeavesTheThumbWhereItIsDrawn) {
  HeadlessBackend backend;
  MachineSetup setup;
  Machine machine(backend, setup);
  machine.textBudget = int64_t{64} << 20;
  EditorState s(machine);
  s.buffer.reset(1000);
  s.configRead = true;
  s.layout.leftMargin = 0;
  s.layout.rightMargin = 70;
  s.layout.rulerLine = std::string(80, '~');
  for (int32_t n = 1; n <= 40; ++n) s.buffer.setLine(n, "Zeile");
  s.buffer.lineCount = 40;
  s.colours.colorFrame = 7;  // the thumb in the track's colours swapped
  s.colours.colorBackground = 1;
  s.curLine = s.buffer.lineCount;
  s.topLine = s.curLine - 19;
  s.curRow = s.rows.lastText;
  drawFrame(s);
  redrawWindow(s);  // the thumb at the foot of the track, as for the last line
  --s.curLine;
  --s.curRow;
  s.programSize = -12345;  // the program seems changed: the check warns
  backend.pushKey(KeyEvent{"\r", 0});
  dosShell(s);
  ASSERT_EQ(backend.shellRuns, 1);
  EXPECT_EQ(thumbRows(s), std::vector<int>{s.rows.thumb});
}

}  // namespace
}  // namespace orv

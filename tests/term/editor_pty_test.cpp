// The editor program itself in an 80 x 25 xterm-256color pseudo-terminal:
// what the screen shows, how keys typed as xterm bytes reach it, and that
// the terminal is given back when it ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/program_flow.h"
#include "platform/machine/cp437.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/machine.h"
#include "platform/terminal/term_colours.h"
#include "editor_fixture.h"
#include "pty.h"

namespace {

using orvtest::kGuardMs;

using namespace orv;
using orvtest::PtySession;
using orvtest::TempDir;
using orvtest::kProgramDir;
using orvtest::visible;

class EditorPty : public orvtest::EditorPtyTest {
 protected:
  void SetUp() override {
    startEditor(true);
    if (HasFatalFailure()) return;
    pty.waitQuiet(30, 2000);
  }
};

// The screen the editor draws at start-up, from the same program directory
// on the headless backend.
VideoMemory referenceStartScreen(const std::string& cwd) {
  MachineSetup setup;
  setup.environment = {{"ORVELLED", kProgramDir}, {"TERM", "xterm-256color"}, {"ORVELLED_MEM", "16M"}};
  setup.hostCwd = cwd;
  setup.programFile = ORV_BINARY;
  HeadlessBackend backend;
  backend.setScript({});
  Machine machine(backend, setup);
  try {
    runEditor(machine);
  } catch (const ScriptFinished&) {
  }
  return backend.lastVideo;
}

TEST_F(EditorPty, StartScreenIsTheVideoMemoryCellForCell) {
  EXPECT_EQ(pty.rowText(1).rfind(" ORVELL-EDT", 0), 0u);
  EXPECT_NE(pty.rowText(24).find("F1 - Hilfe"), std::string::npos) << pty.rowText(24);
  EXPECT_NE(pty.rowText(25).find("Alt-X - Ende"), std::string::npos) << pty.rowText(25);
  EXPECT_EQ(pty.cell(5, 1).ch, U'│');
  for (int col = 1; col <= 11; ++col) {
    // Title row in fixed palette colours, never the themable 0..15.
    EXPECT_GE(pty.cell(1, col).fg, 16) << col;
    EXPECT_GE(pty.cell(1, col).bg, 16) << col;
  }

  const VideoMemory ref = referenceStartScreen(cwd.path());
  auto compare = [&](bool report) {
    int mismatches = 0;
    for (int row = 1; row <= kRows; ++row)
      for (int col = 1; col <= kCols; ++col) {
        if (row == 1 && col >= 50) continue;  // the clock
        const auto cell = pty.cell(row, col);
        const uint8_t attr = ref.attr(row, col);
        const char32_t want = cp437ToUnicode(ref.ch(row, col));
        const char32_t got = cell.ch == 0 ? U' ' : cell.ch;  // erased cells read as 0
        const bool same = got == want && cell.fg == term::paletteIndex(attr & 15) &&
                          cell.bg == term::paletteIndex((attr >> 4) & 7) && cell.blink == ((attr & 0x80) != 0);
        if (!same && ++mismatches <= 5 && report)
          ADD_FAILURE() << "row " << row << " col " << col << ": U+" << std::hex << static_cast<uint32_t>(got)
                        << " fg " << std::dec << cell.fg << " bg " << cell.bg << ", wanted U+" << std::hex
                        << static_cast<uint32_t>(want) << " attr " << static_cast<int>(attr);
      }
    return mismatches;
  };
  // The screen may still be on its way on a loaded machine.
  pty.waitFor([&] { return compare(false) == 0; }, kGuardMs);
  EXPECT_EQ(compare(true), 0) << screenText();
  EXPECT_EQ(quit(), std::optional<int>(0));
}

// An editor left alone must keep running: curses' key timeouts that end a
// little early once added up until the editor took the terminal for gone
// and ended after about twenty idle seconds.
TEST_F(EditorPty, IdleEditorKeepsRunning) {
  pty.pump(25000);
  ASSERT_FALSE(pty.ended()) << "the editor ended while idle:\n" << screenText();
  pty.send("da");
  EXPECT_TRUE(pty.waitFor([&] { return pty.rowText(4).find("da") != std::string::npos; }, kGuardMs))
      << screenText();
  EXPECT_EQ(quit(), std::optional<int>(0));
}

TEST_F(EditorPty, TypedCharacterChangesOnlyItsCellsAndSendsLittle) {
  auto snapshot = [&] {
    std::vector<orvtest::Cell> cells;
    for (int row = 1; row <= kRows; ++row)
      for (int col = 1; col <= kCols; ++col) cells.push_back(pty.cell(row, col));
    return cells;
  };
  auto same = [](const orvtest::Cell& a, const orvtest::Cell& b) {
    return (a.ch == 0 ? U' ' : a.ch) == (b.ch == 0 ? U' ' : b.ch) && a.fg == b.fg && a.bg == b.bg &&
           a.blink == b.blink && a.reverse == b.reverse;
  };
  for (int i = 0; i < 6; ++i) {
    const auto before = snapshot();
    const auto [row, col] = pty.cursorPos();
    const size_t mark = pty.output().size();
    const char typed = static_cast<char>('a' + i);
    pty.send(std::string(1, typed));
    // The cursor is placed last, after the character and the ruler marker.
    ASSERT_TRUE(pty.waitFor([&] { return pty.cursorPos() == std::make_pair(row, col + 1); }, kGuardMs)) << i;
    pty.waitFor([&] { return pty.cell(row, col).ch == static_cast<char32_t>(typed) && pty.cell(3, col + 1).ch == U'▀'; },
                kGuardMs);
    pty.waitQuiet(30, 1000);
    const std::string out = pty.outputSince(mark);
    const auto after = snapshot();

    // The character, the column number in the status line, the ruler
    // marker moving on by one; the clock may tick meanwhile.
    const std::set<std::pair<int, int>> expected = {{row, col}, {2, 77}, {2, 78}, {2, 79}, {2, 80}, {3, col}, {3, col + 1}};
    bool clockTicked = false;
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c) {
        const size_t at = static_cast<size_t>((r - 1) * kCols + c - 1);
        if (same(before[at], after[at])) continue;
        if (r == 1 && c >= 50) {
          clockTicked = true;
          continue;
        }
        EXPECT_TRUE(expected.count({r, c})) << "typed " << typed << ": row " << r << " col " << c << " changed";
      }
    EXPECT_EQ(pty.cell(row, col).ch, static_cast<char32_t>(typed));
    EXPECT_EQ(pty.cell(3, col + 1).ch, U'▀');
    // No clearing, no repaint: half as much again as the 42 bytes that
    // position and colour these cells at the least.
    EXPECT_EQ(out.find("\x1b[2J"), std::string::npos) << visible(out);
    EXPECT_EQ(out.find("\x1b[J"), std::string::npos) << visible(out);
    if (!clockTicked) {
      EXPECT_LE(out.size(), 63u) << "typed " << typed << ": " << visible(out);
    }
  }
  EXPECT_EQ(quit(), std::optional<int>(0));
}

TEST_F(EditorPty, XtermKeysReachTheEditorAsDosKeys) {
  struct Case {
    const char* bytes;
    const char* token;
    bool closeWithEsc;  // the key may open a dialog
  } cases[] = {
      {"\x1bOP", "F1", true},        {"\x1bOQ", "F2", true},         {"\x1bOR", "F3", true},
      {"\x1bOS", "F4", true},        {"\x1b[15~", "F5", true},       {"\x1b[17~", "F6", true},
      {"\x1b[18~", "F7", true},      {"\x1b[19~", "F8", true},       {"\x1b[20~", "F9", true},
      {"\x1b[21~", "F10", true},     {"\x1b[1;2Q", "Shift+F2", true}, {"\x19", "Strg+Y", false},
      {"\x1b[1;2B", "Shift+Runter", false}, {"\x1b[1;5C", "Strg+Rechts", false},
      {"\x1b\x02", "Strg+Alt+B", false},
  };
  std::vector<std::string> want;
  // Each key is sent once the one before it is read: an Esc is only Esc
  // once the editor has waited for more after it.
  auto keyRead = [&] {
    return pty.waitFor([&] { return orvtest::readLines(keyLog).size() >= want.size(); }, kGuardMs);
  };
  for (const Case& c : cases) {
    pty.send(c.bytes);
    want.push_back(c.token);
    ASSERT_TRUE(keyRead()) << c.token << "\n" << orvtest::readFile(keyLog);
    if (c.closeWithEsc) {
      pty.send("\x1b");
      want.push_back("Esc");
      ASSERT_TRUE(keyRead()) << c.token << " Esc\n" << orvtest::readFile(keyLog);
    }
  }
  EXPECT_EQ(orvtest::readLines(keyLog), want);

  const size_t mark = pty.output().size();
  EXPECT_EQ(quit(), std::optional<int>(0));
  EXPECT_EQ(orvtest::readLines(keyLog).at(want.size()), "Alt+X");
  // Given back: mouse reports off, then the normal screen.
  const std::string tail = pty.outputSince(mark);
  const size_t mouseOff = tail.rfind("\x1b[?1002l");
  const size_t normal = tail.rfind("\x1b[?1049l");
  ASSERT_NE(mouseOff, std::string::npos) << visible(tail);
  ASSERT_NE(normal, std::string::npos) << visible(tail);
  EXPECT_LT(mouseOff, normal);
  EXPECT_EQ(tail.find("\x1b[?1049h"), std::string::npos) << "no screen after the end";
}

TEST_F(EditorPty, TypedUmlautsAreStoredAsCp437AndShownAsTheirGlyphs) {
  // The euro sign has no CP437 code: a DOS document refuses it with a bell.
  pty.send("Gr\xc3\xbc\xc3\x9f" "e \xc2\xa7" "\xe2\x82\xac" "5");
  pty.waitFor([&] { return orvtest::readLines(keyLog).size() >= 9; }, kGuardMs);
  pty.waitFor([&] { return screenShows("Grüße §5"); }, kGuardMs);
  // § comes from the terminal as the character; its CP437 code is 21.
  EXPECT_EQ(orvtest::readLines(keyLog),
            (std::vector<std::string>{"G", "r", "ü", "ß", "e", "Leer", "U+00A7", "€", "5"}));
  const std::string text = screenText();
  EXPECT_NE(text.find("Grüße §5"), std::string::npos) << text;
  EXPECT_TRUE(pty.waitFor([&] { return pty.bells() >= 1; }, kGuardMs));
  EXPECT_EQ(quit(), std::optional<int>(0));
}

TEST_F(EditorPty, TerminationBySignalStillRestoresTheTerminal) {
  const size_t mark = pty.output().size();
  kill(pty.pid(), SIGTERM);
  const auto status = pty.waitExit(kGuardMs);
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(*status, 128 + SIGTERM) << "handled, not killed";
  const std::string tail = pty.outputSince(mark);
  EXPECT_NE(tail.find("\x1b[?1002l"), std::string::npos) << visible(tail);
  EXPECT_NE(tail.find("\x1b[?1049l"), std::string::npos) << visible(tail);
}

// Ctrl+Z from the shell (SIGTSTP): the terminal goes back to the shell's
// screen and modes and the editor really stops; continued, it takes its
// screen again and paints all of it.
TEST_F(EditorPty, StopFromTheShellGivesTheTerminalBackAndContinuingRepaints) {
  pty.send("abc");
  ASSERT_TRUE(pty.waitFor([&] { return screenShows("abc"); }, kGuardMs));
  const size_t mark = pty.output().size();
  auto stopped = [&] {
    std::ifstream stat("/proc/" + std::to_string(pty.pid()) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t paren = all.rfind(')');
    return paren != std::string::npos && paren + 2 < all.size() && all[paren + 2] == 'T';
  };
  kill(pty.pid(), SIGTSTP);
  ASSERT_TRUE(pty.waitFor(stopped, kGuardMs)) << "the editor did not stop";
  // It wrote all that before it stopped; the pty may still be passing it on.
  pty.waitFor(
      [&] {
        const std::string out = pty.outputSince(mark);
        return out.find("\x1b[?1049l") != std::string::npos && out.find("\x1b[?1002l") != std::string::npos &&
               !screenShows("ORVELL-EDT");
      },
      kGuardMs);
  const std::string tail = pty.outputSince(mark);
  EXPECT_NE(tail.find("\x1b[?1049l"), std::string::npos) << visible(tail);
  EXPECT_NE(tail.find("\x1b[?1002l"), std::string::npos) << visible(tail);
  EXPECT_FALSE(screenShows("ORVELL-EDT")) << screenText();

  kill(pty.pid(), SIGCONT);
  ASSERT_TRUE(pty.waitFor(
      [&] {
        return pty.rowText(1).rfind(" ORVELL-EDT", 0) == 0 && screenShows("abc") &&
               pty.rowText(25).find("Ende") != std::string::npos;
      },
      kGuardMs))
      << screenText();
  EXPECT_EQ(quit(), std::optional<int>(0));
}

}  // namespace

// A terminal of 80 x 24, the size most terminals open with: the editor's
// note says how to get 25 rows and, in an xterm, asks for them on Enter;
// the pseudo-terminal answers the request as xterm would, by resizing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "pty.h"

namespace {

using orvtest::kGuardMs;
using orvtest::PtySession;
using orvtest::TempDir;
using orvtest::visible;

// ORV_SOURCE_DIR is a macro the build has to define as a string literal, as is ORV_BINARY below.
const std::string kProgramDir = std::string(ORV_SOURCE_DIR) + "/data";
// U+00A0 in UTF-8. Kept as a constant because a hex escape takes in every hex digit after it:
// written in one literal, the 24 of the size would become part of \xA0.
const std::string kNbsp = "\xC2\xA0";

// Rows count from 1. The line feed after each row keeps the end of one row from joining the start
// of the next.
std::string screenText(const PtySession& pty, int rows) {
  std::string s;
  for (int r = 1; r <= rows; ++r) s += pty.rowText(r) + "\n";
  return s;
}

// Finds text only within a single row; a phrase wrapped onto the next row does not match.
bool shows(const PtySession& pty, int rows, const std::string& text) {
  return screenText(pty, rows).find(text) != std::string::npos;
}

// Entries of extra replace the defaults of the same name. The empty TMUX, STY and LC_ALL remove
// those variables, so a test run started inside tmux or screen behaves like one in a plain xterm
// unless a case sets them.
void spawnEditor(PtySession& pty, const TempDir& cwd, const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> env = {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", ""},
                                            {"TMUX", ""},  {"STY", ""},  {"ORVELLED", kProgramDir},
                                            {"ORVELLED_MEM", "16M"}};
  for (const auto& [k, v] : extra) env[k] = v;
  pty.spawn(ORV_BINARY, {}, env, cwd.path());
}

// The editor in an 80 x 24 terminal of the type given, up to its note.
void startSmall(PtySession& pty, const TempDir& cwd, const std::map<std::string, std::string>& extra) {
  spawnEditor(pty, cwd, extra);
  // A failed ASSERT leaves only this helper, so callers have to check HasFatalFailure before they
  // go on.
  ASSERT_TRUE(pty.waitFor([&] { return shows(pty, 24, "tmux resize-window -y 25"); }, kGuardMs))
      << screenText(pty, 24) << visible(pty.output());
}

// Needs a screen of 25 rows, so tests that begin with 24 resize first. rfind with position 0 tests
// whether the row begins with the title.
bool startScreen(PtySession& pty) {
  return pty.waitFor(
      [&] {
        return pty.rowText(1).rfind(" ORVELL-EDT", 0) == 0 &&
               pty.rowText(25).find("Alt-X - Ende") != std::string::npos;
      },
      kGuardMs);
}

// Sends Alt+X as ESC and x, then waits for either outcome: the program ends at once, or it asks
// about saving and gets N. A hang yields nullopt, which no expected status equals.
std::optional<int> quit(PtySession& pty) {
  pty.send("\x1bx");
  pty.waitFor([&] { return pty.ended() || shows(pty, 25, "abspeichern"); }, kGuardMs);
  if (!pty.ended() && shows(pty, 25, "abspeichern")) pty.send("N");
  return pty.waitExit(kGuardMs);
}

TEST(SizeNote, SaysHowToGet25RowsAndInAnXtermAsksForThemOnEnter) {
  struct Case {
    const char* what;
    int laterRows, laterCols;  // the user's own size afterwards, 0: none
    bool sizeGivenBack;
  } cases[] = {
      {"window left at 80 x 25", 0, 0, true},
      {"window sized by the user since", 30, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir cwd;
    PtySession pty(24, 80);
    startSmall(pty, cwd, {});
    if (testing::Test::HasFatalFailure()) return;
    // The doubled backslash makes this the visible characters \e of a shell command to copy, not
    // the ESC byte that the request below is searched for.
    const std::string wanted[] = {"zu klein", "(Jetzt: 80" + kNbsp + "x" + kNbsp + "24)", "xterm -geometry 80x25",
                                  "printf '\\e[8;25;80t'",
                                  "Eingabetaste: das Fenster jetzt auf 80" + kNbsp + "x" + kNbsp + "25"};
    // The note comes row by row.
    pty.waitFor(
        [&] {
          // The result of this wait is ignored on purpose: after a timeout the loop below names
          // each text that is missing.
          for (const std::string& text : wanted)
            if (!shows(pty, 24, text)) return false;
          return true;
        },
        kGuardMs);
    const std::string note = screenText(pty, 24);
    for (const std::string& text : wanted)
      EXPECT_NE(note.find(text), std::string::npos) << text << "\n" << note;

    // Taken before the key is sent, so that only output after Enter can satisfy the wait.
    const size_t asked = pty.output().size();
    pty.send("\r");
    ASSERT_TRUE(pty.waitFor([&] { return pty.outputSince(asked).find("\x1b[8;25;80t") != std::string::npos; },
                            kGuardMs))
        << visible(pty.outputSince(asked));
    pty.resize(25, 80);
    ASSERT_TRUE(startScreen(pty)) << screenText(pty, 25);
    // The Enter asked for the size; it is not in the text.
    EXPECT_NE(pty.rowText(2).find(" 1 "), std::string::npos) << pty.rowText(2);
    // A size of 30 x 100 is no longer the 25 x 80 that was asked for, so no return to 24 rows is
    // expected. The redraw settles before the next mark is taken.
    if (c.laterRows) {
      pty.resize(c.laterRows, c.laterCols);
      pty.waitQuiet(100, 2000);
    }
    const size_t ending = pty.output().size();
    EXPECT_EQ(quit(pty), std::optional<int>(0)) << screenText(pty, 25);
    // Compares two truth values: where sizeGivenBack is false, the request for 24 rows must be
    // absent.
    EXPECT_EQ(pty.outputSince(ending).find("\x1b[8;24;80t") != std::string::npos, c.sizeGivenBack)
        << visible(pty.outputSince(ending));
  }
}

TEST(SizeNote, TerminalThatKeepsItsSizeIsToldAbout) {
  TempDir cwd;
  PtySession pty(24, 80);
  startSmall(pty, cwd, {});
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  pty.send("\r");
  // The literal is split before the e, which would otherwise count as a further hex digit of \x9F.
  ASSERT_TRUE(pty.waitFor([&] { return shows(pty, 24, "hat seine Gr\xC3\xB6\xC3\x9F" "e nicht ge\xC3\xA4ndert"); }, kGuardMs))
      << screenText(pty, 24);
  EXPECT_FALSE(shows(pty, 24, "Eingabetaste"));
  // The user makes the window bigger by hand; it stays so at the end.
  pty.resize(25, 80);
  ASSERT_TRUE(startScreen(pty)) << screenText(pty, 25);
  const size_t ending = pty.output().size();
  EXPECT_EQ(quit(pty), std::optional<int>(0));
  // The bare prefix matches a request for any size, not just 80 x 24.
  EXPECT_EQ(pty.outputSince(ending).find("\x1b[8;"), std::string::npos) << visible(pty.outputSince(ending));
}

TEST(SizeNote, NoKeyWhereTheRequestWouldGoNowhere) {
  const std::map<std::string, std::string> cases[] = {
      {{"TMUX", "/tmp/tmux-0/default,1,0"}},
      {{"TERM", "screen-256color"}},
      {{"STY", "4711.pts-0.rechner"}},  // screen, with TERM left at xterm
  };
  for (const auto& env : cases) {
    SCOPED_TRACE(env.begin()->first + "=" + env.begin()->second);
    TempDir cwd;
    PtySession pty(24, 80);
    startSmall(pty, cwd, env);
    if (testing::Test::HasFatalFailure()) return;
    EXPECT_FALSE(shows(pty, 24, "Eingabetaste")) << screenText(pty, 24);
    const size_t mark = pty.output().size();
    pty.send("\r");
    // That nothing is sent cannot be waited for, so 200 ms without output has to do.
    pty.waitQuiet(200, 2000);
    EXPECT_EQ(pty.outputSince(mark).find("\x1b[8;"), std::string::npos) << visible(pty.outputSince(mark));
    pty.resize(25, 80);
    ASSERT_TRUE(startScreen(pty)) << screenText(pty, 25);
    EXPECT_EQ(quit(pty), std::optional<int>(0));
  }
}

// A user who cannot make the window bigger ends from the note: Alt+X or
// Ctrl+C ends as a closed terminal does, a changed text kept in the rescue
// copy that the shell is told of.
TEST(SizeNote, AltXOrCtrlCEndsFromTheNoteKeepingTheText) {
  struct Case {
    const char* what;
    const char* key;
    bool typed;
  } cases[] = {
      {"Alt+X, text changed", "\x1bx", true},
      {"Ctrl+C, text changed", "\x03", true},
      {"Alt+X, nothing changed", "\x1bx", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir cwd;
    // Starts with 25 rows so that text can be typed; shrinking to 24 below brings up the note.
    PtySession pty(25, 80);
    spawnEditor(pty, cwd, {});
    ASSERT_TRUE(startScreen(pty)) << screenText(pty, 25);
    if (c.typed) {
      pty.send("Hallo");
      // The text has to be on the screen before the resize, or the note could come before the
      // change.
      ASSERT_TRUE(pty.waitFor([&] { return pty.rowText(4).find("Hallo") != std::string::npos; }, kGuardMs))
          << screenText(pty, 25);
    }
    pty.resize(24, 80);
    ASSERT_TRUE(pty.waitFor([&] { return shows(pty, 24, "Alt+X oder Strg+C"); }, kGuardMs)) << screenText(pty, 24);
    const size_t mark = pty.output().size();
    pty.send(c.key);
    // Status 1 sets this ending apart from the 0 of a normal quit.
    EXPECT_EQ(pty.waitExit(kGuardMs), std::optional<int>(1)) << screenText(pty, 24);
    const std::string sav = cwd.path() + "/NEU.SAV";
    EXPECT_EQ(std::filesystem::exists(sav), c.typed);
    if (c.typed) {
      std::ifstream in(sav, std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      EXPECT_NE(bytes.str().find("Hallo"), std::string::npos) << bytes.str();
      EXPECT_NE(pty.outputSince(mark).find("Text steht in"), std::string::npos) << visible(pty.outputSince(mark));
    }
  }
}

}  // namespace

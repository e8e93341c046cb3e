// The editor in a pseudo-terminal that talks as xterm does: the reports and
// keys it does not know never reach the text, and Alt keys arrive as Alt
// keys because the editor asks xterm to send them with ESC in front.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "pty.h"

namespace {

using orvtest::kGuardMs;
using orvtest::visible;

class TerminalKeys : public orvtest::EditorPtyTest {
 protected:
  std::vector<std::string> logged() { return orvtest::readLines(keyLog); }
  bool logHas(const std::string& line) {
    for (const std::string& l : logged())
      if (l == line) return true;
    return false;
  }
};

TEST_F(TerminalKeys, ReportsAndUnknownKeysNeverReachTheText) {
  startEditor(true);
  if (HasFatalFailure()) return;
  pty.waitQuiet(30, 2000);
  const char* const unknown[] = {
      "\x1b[E",         "\x1b[25~",       "\x1b[5;10R",         "\x1b[>41;354;0c",
      "\x1b]11;rgb:0000/0000/0000\x1b\\", "\x1bP>|XTerm(354)\x1b\\", "\x1b[I",
      "\x1b[9;5u",      "\x1b[27;5;9~",   "\x1b[1;99999999A",
  };
  // Each behind a letter, all in one write, as a terminal sends its reports
  // into typing.
  std::string all;
  std::string letters;
  for (const char* bytes : unknown) {
    letters += static_cast<char>('a' + letters.size());
    all += letters.back();
    all += bytes;
  }
  all += "z";
  letters += "z";
  pty.send(all);
  ASSERT_TRUE(pty.waitFor([&] { return logHas("z"); }, kGuardMs)) << visible(orvtest::readFile(keyLog));
  pty.waitFor([&] { return pty.rowText(4).find(letters) != std::string::npos; }, kGuardMs);
  EXPECT_EQ(pty.rowText(4).substr(0, 3 + letters.size() + 1), "\xE2\x94\x82" + letters + " ") << screenText();
  for (const char* bytes : unknown) {
    std::string shown = "Verworfen: \\e";
    for (const char* c = bytes + 1; *c; ++c)
      shown += *c == '\x1b' ? std::string("\\e") : *c == '\\' ? std::string("\\x5C") : std::string(1, *c);
    EXPECT_TRUE(logHas(shown)) << shown << "\n" << orvtest::readFile(keyLog);
  }
  // The cursor keys are still keys after all that.
  pty.send("\x1b[D\x1b[D!");
  EXPECT_TRUE(pty.waitFor([&] { return pty.rowText(4).find("abcdefghi!jz") != std::string::npos; }, kGuardMs))
      << screenText();
  EXPECT_EQ(quit(), std::optional<int>(0));
}

// xterm sends Alt with the eighth bit unless told otherwise, and in UTF-8
// that is a character: Alt+X as "ø", Alt+I as "é". The editor asks for the
// mode's state, switches it to ESC in front, never to the eighth bit, and
// gives the old state back at the end.
struct MetaCase {
  const char* state;  // what the terminal answers; empty: it does not
  bool resetAtEnd;
};

class MetaMode : public TerminalKeys, public testing::WithParamInterface<MetaCase> {};

TEST_P(MetaMode, XtermIsAskedForAltAsEscAndGetsItsModeBack) {
  const MetaCase c = GetParam();
  if (*c.state) pty.answers["\x1b[?1036$p"] = std::string("\x1b[?1036;") + c.state + "$y";
  startEditor(true);
  if (HasFatalFailure()) return;
  pty.waitQuiet(30, 2000);
  const std::string start = pty.output();
  const size_t query = start.find("\x1b[?1036$p");
  const size_t on = start.find("\x1b[?1036h");
  ASSERT_NE(query, std::string::npos) << visible(start.substr(0, 600));
  ASSERT_NE(on, std::string::npos) << visible(start.substr(0, 600));
  EXPECT_LT(query, on) << "asked before it is changed";

  // The mode is on: xterm sends Alt as ESC and the key.
  pty.send("\x1b" "i");
  ASSERT_TRUE(pty.waitFor([&] { return logHas("Alt+I"); }, kGuardMs)) << orvtest::readFile(keyLog);
  // Alt+X only once the Esc is read as Esc.
  pty.send("\x1b");
  ASSERT_TRUE(pty.waitFor([&] { return logHas("Esc"); }, kGuardMs)) << orvtest::readFile(keyLog);
  const size_t mark = pty.output().size();
  EXPECT_EQ(quit(), std::optional<int>(0));
  const std::string tail = pty.outputSince(mark);
  EXPECT_EQ(tail.find("\x1b[?1036l") != std::string::npos, c.resetAtEnd) << visible(tail);
  EXPECT_EQ(pty.output().find("\x1b[?1034h"), std::string::npos) << "never Alt as the eighth bit";
  // The answers were taken, not typed or logged as dropped.
  EXPECT_EQ(logged(), (std::vector<std::string>{"Alt+I", "Esc", "Alt+X"}));
}

void PrintTo(const MetaCase& c, std::ostream* out) { *out << (*c.state ? c.state : "no answer"); }

INSTANTIATE_TEST_SUITE_P(Answers, MetaMode,
                         testing::Values(MetaCase{"2", true}, MetaCase{"1", false}, MetaCase{"", true}),
                         [](const testing::TestParamInfo<MetaCase>& param) {
                           return *param.param.state ? std::string("State") + param.param.state
                                                    : std::string("Silent");
                         });

// Where a terminal still sets the eighth bit, what cannot be text is Alt:
// C1 codes (xterm's Ctrl+Alt in UTF-8) and bytes that are no UTF-8. The
// letters U+00A0..U+00FF stay letters.
TEST_F(TerminalKeys, EighthBitAltWhereItCannotBeText) {
  startEditor(true);
  if (HasFatalFailure()) return;
  pty.waitQuiet(30, 2000);
  pty.send("\xc3\xa9\xc3\xa4");  // é ä typed
  ASSERT_TRUE(pty.waitFor([&] { return pty.rowText(4).find("éä") != std::string::npos; }, kGuardMs)) << screenText();
  pty.send("\xc2\x82");  // Ctrl+Alt+B with the eighth bit, in UTF-8
  ASSERT_TRUE(pty.waitFor([&] { return logged().size() >= 3; }, kGuardMs));
  pty.send("\xe9");  // Alt+I as one raw byte
  ASSERT_TRUE(pty.waitFor([&] { return logged().size() >= 4; }, kGuardMs));
  pty.send("\x1b");
  ASSERT_TRUE(pty.waitFor([&] { return logged().size() >= 5; }, kGuardMs)) << orvtest::readFile(keyLog);
  pty.send("\xf8");  // Alt+X: the end
  ASSERT_TRUE(pty.waitFor([&] { return pty.ended() || screenShows("abspeichern"); }, kGuardMs)) << screenText();
  if (!pty.ended()) pty.send("N");
  EXPECT_EQ(pty.waitExit(kGuardMs), std::optional<int>(0));
  EXPECT_EQ(logged(), (std::vector<std::string>{"é", "ä", "Strg+Alt+B", "Alt+I", "Esc", "Alt+X", "N"}));
}

}  // namespace

// The editor program in an 80 x 25 xterm-256color pseudo-terminal, started
// in a scratch directory with the shipped program directory, up to its
// first screen.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "platform/machine/video_memory.h"
#include "pty.h"

namespace orvtest {

inline const std::string kProgramDir = std::string(ORV_SOURCE_DIR) + "/data";

class EditorPtyTest : public testing::Test {
 protected:
  TempDir cwd;
  std::string keyLog = cwd.path() + "/keys.log";
  PtySession pty;

  // Starts the editor and waits until title row and key lines are drawn
  // and the output has gone quiet.
  void startEditor(bool withKeyLog) {
    std::map<std::string, std::string> env = {
        {"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", ""},
        {"NO_COLOR", ""},           {"ORVELLED", kProgramDir}, {"ORVELLED_MEM", "16M"}};
    if (withKeyLog) env["ORVELLED_KEYLOG"] = keyLog;
    pty.spawn(ORV_BINARY, {}, env, cwd.path());
    ASSERT_TRUE(pty.waitFor(
        [&] {
          return pty.rowText(1).rfind(" ORVELL-EDT", 0) == 0 &&
                 pty.rowText(25).find_first_not_of(' ') != std::string::npos;
        },
        kGuardMs))
        << "no start screen:\n"
        << screenText() << visible(pty.output().substr(0, 400));
  }

  std::string screenText() {
    std::string s;
    for (int r = 1; r <= orv::kRows; ++r) s += pty.rowText(r) + "\n";
    return s;
  }

  bool screenShows(const std::string& text) { return screenText().find(text) != std::string::npos; }

  // Ends the editor with Alt+X and answers a question about saving with N.
  std::optional<int> quit() {
    pty.send("\x1bx");
    pty.waitFor([&] { return pty.ended() || screenShows("abspeichern"); }, kGuardMs);
    if (!pty.ended() && screenShows("abspeichern")) pty.send("N");
    return pty.waitExit(kGuardMs);
  }
};

}  // namespace orvtest

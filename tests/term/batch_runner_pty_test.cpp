// The batch runner on a terminal: a key pressed at its message is read
// whole, so none of its bytes is typed into the editor it starts next.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "pty.h"

namespace {

using orvtest::kGuardMs;

namespace fs = std::filesystem;

class RunnerPty : public testing::Test {
 protected:
  orvtest::TempDir dir;
  std::string prog = dir.path() + "/PROG";

  void SetUp() override {
    fs::create_directories(prog);
    for (const char* name : {"ORVELLED.CFG", "ORVELLED.DOC", "ORVELLED.KAL"})
      fs::copy_file(std::string(ORV_SOURCE_DIR) + "/data/" + name, prog + "/" + name);
  }
};

TEST_F(RunnerPty, AKeyAtTheMessageIsNotTypedIntoTheEditor) {
  struct Case {
    const char* name;
    const char* bytes;
  } keys[] = {{"Right", "\x1b[C"}, {"F1", "\x1bOP"}, {"Shift+F3", "\x1b[1;2R"}};
  for (const Case& key : keys) {
    SCOPED_TRACE(key.name);
    orvtest::PtySession session;
    // What the launcher leaves: a program that is not there, then the editor.
    std::ofstream(prog + "/orvepr1.bat", std::ios::binary) << "NIRGENDS.EXE eins\r\nORVELLED\r\n";
    session.spawn(std::string(ORV_BUILD_DIR) + "/orvrun", {prog, ORV_BINARY},
                  {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", ""}, {"ORVELLED", prog},
                   {"ORVELLED_MEM", "16M"}, {"PATH", "/usr/bin:/bin"}},
                  dir.path());
    auto text = [&] {
      std::string s;
      for (int r = 1; r <= 25; ++r) s += session.rowText(r) + "\n";
      return s;
    };
    ASSERT_TRUE(session.waitFor(
        [&] { return text().find("Befehl oder Dateiname nicht gefunden: NIRGENDS.EXE") != std::string::npos; },
        kGuardMs))
        << text();
    EXPECT_NE(text().find("-- Taste drücken --"), std::string::npos) << text();
    session.send(key.bytes);
    ASSERT_TRUE(session.waitFor([&] { return session.rowText(1).rfind(" ORVELL-EDT", 0) == 0; }, kGuardMs))
        << text();
    // The rows come one after the other; the key lines last.
    session.waitFor(
        [&] {
          return session.rowText(2).find("Se 1   Ze 1   Sp 1 ") != std::string::npos &&
                 session.rowText(25).find("Alt-X - Ende") != std::string::npos;
        },
        kGuardMs);
    // The text is empty and the cursor at its start.
    const std::string row = session.rowText(4);
    EXPECT_EQ(row.substr(3, 78), std::string(78, ' ')) << text();
    EXPECT_NE(session.rowText(2).find("Se 1   Ze 1   Sp 1 "), std::string::npos) << session.rowText(2);
    session.send("\x1bx");
    session.waitFor([&] { return session.ended() || text().find("abspeichern") != std::string::npos; }, kGuardMs);
    if (!session.ended()) session.send("N");
    EXPECT_EQ(session.waitExit(kGuardMs), std::optional<int>(0)) << text();
  }
}

}  // namespace

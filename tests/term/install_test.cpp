// cmake --install into a scratch prefix, then the installed editor and its
// start script started from a directory that has nothing of the editor: the
// user's own program directory appears, filled with the shipped files, and
// takes the manual of a later installation.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "pty.h"

namespace {

using orvtest::PtySession;
using orvtest::readFile;
using orvtest::TempDir;

const std::string kShipped = std::string(ORV_SOURCE_DIR) + "/data";

class Installed : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    root = new TempDir;
    const std::string log = root->path() + "/install.log";
    const std::string cmd = std::string("'") + ORV_CMAKE + "' --install '" + ORV_BUILD_DIR + "' --prefix '" +
                            root->path() + "/usr' >'" + log + "' 2>&1";
    installStatus = std::system(cmd.c_str());
    installLog = readFile(log);
  }
  static void TearDownTestSuite() {
    delete root;
    root = nullptr;
  }
  static TempDir* root;
  static int installStatus;
  static std::string installLog;

  std::string prefix() const { return root->path() + "/usr"; }

  PtySession pty;

  bool startScreen() {
    return pty.waitFor(
        [&] {
          return pty.rowText(1).rfind(" ORVELL-EDT", 0) == 0 &&
                 pty.rowText(25).find("Alt-X - Ende") != std::string::npos;
        },
        8000);
  }
  std::string screenText() {
    std::string s;
    for (int r = 1; r <= 25; ++r) s += pty.rowText(r) + "\n";
    return s;
  }
  std::optional<int> quit() {
    pty.send("\x1bx");
    pty.waitFor([&] { return pty.ended() || screenText().find("abspeichern") != std::string::npos; }, 3000);
    if (!pty.ended()) pty.send("N");
    return pty.waitExit(3000);
  }
  // A directory with nothing of the editor in it.
  std::string elsewhere(const std::string& name) {
    const std::string dir = root->path() + "/" + name;
    std::filesystem::create_directories(dir);
    return dir;
  }
};

TempDir* Installed::root = nullptr;
int Installed::installStatus = -1;
std::string Installed::installLog;

bool executable(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
}

TEST_F(Installed, PutsEverythingInItsPlace) {
  ASSERT_EQ(installStatus, 0) << installLog;
  EXPECT_TRUE(executable(prefix() + "/bin/orvelled"));
  EXPECT_TRUE(executable(prefix() + "/bin/oe"));
  EXPECT_TRUE(executable(prefix() + "/libexec/orvelled/orvrun"));
  for (const char* name : {"ORVELLED.CFG", "ORVELLED.DOC", "ORVELLED.KAL"})
    EXPECT_EQ(readFile(prefix() + "/share/orvelled/" + name), readFile(kShipped + "/" + name)) << name;
  EXPECT_NE(readFile(prefix() + "/share/man/de/man1/orvelled.1").find(".TH ORVELLED 1"), std::string::npos);
}

TEST_F(Installed, EditorMakesTheUsersProgramDirectoryOnFirstStart) {
  ASSERT_EQ(installStatus, 0) << installLog;
  const std::string home = elsewhere("home");
  pty.spawn(prefix() + "/bin/orvelled", {},
            {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", ""}, {"HOME", home},
             {"XDG_DATA_HOME", ""}, {"ORVELLED", ""}, {"ORVELLPG", ""}, {"ORVELLED_MEM", "16M"}},
            elsewhere("texte"));
  ASSERT_TRUE(startScreen()) << screenText();
  const std::string own = home + "/.local/share/orvelled";
  for (const char* name : {"ORVELLED.CFG", "ORVELLED.DOC", "ORVELLED.KAL"})
    EXPECT_EQ(readFile(own + "/" + name), readFile(kShipped + "/" + name)) << name;
  // The manual is read from there.
  pty.send("\x1bOP");
  EXPECT_TRUE(pty.waitFor([&] { return screenText().find("Handbuch") != std::string::npos ||
                                       screenText().find("HANDBUCH") != std::string::npos; }, 3000))
      << screenText();
  pty.send("\x1b");
  pty.waitQuiet(100, 2000);
  EXPECT_EQ(quit(), std::optional<int>(0)) << screenText();
}

TEST_F(Installed, StartScriptUsesTheInstalledProgramsAndKeepsTheUsersFiles) {
  ASSERT_EQ(installStatus, 0) << installLog;
  const std::string data = elsewhere("xdg");
  const std::string own = data + "/orvelled";
  std::filesystem::create_directories(own);
  const std::string mine = "ANFANG:\r\n01.05.   Mein Feiertag\r\nENDE:\r\n";
  std::ofstream(own + "/ORVELLED.KAL", std::ios::binary) << mine;
  pty.spawn(prefix() + "/bin/oe", {},
            {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", ""}, {"HOME", elsewhere("home2")},
             {"XDG_DATA_HOME", data}, {"ORVELLED", ""}, {"ORVELLPG", ""}, {"ORVELLED_MEM", "16M"},
             {"PATH", "/usr/bin:/bin"}},
            elsewhere("texte2"));
  ASSERT_TRUE(startScreen()) << screenText() << orvtest::visible(pty.output().substr(0, 600));
  EXPECT_EQ(readFile(own + "/ORVELLED.CFG"), readFile(kShipped + "/ORVELLED.CFG"));
  EXPECT_EQ(readFile(own + "/ORVELLED.KAL"), mine);
  // The status line names the new document in the program directory.
  EXPECT_NE(pty.rowText(2).find("NEU.ASC"), std::string::npos) << pty.rowText(2);
  EXPECT_EQ(quit(), std::optional<int>(0)) << screenText();
}

TEST_F(Installed, UpgradeBringsTheNewManualAndKeepsTheUsersOwnFiles) {
  ASSERT_EQ(installStatus, 0) << installLog;
  const std::string home = elsewhere("home3");
  const std::string own = home + "/.local/share/orvelled";
  auto run = [&](const std::string& installation) {
    PtySession p;
    p.spawn(installation + "/bin/orvelled", {},
            {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", ""}, {"HOME", home},
             {"XDG_DATA_HOME", ""}, {"ORVELLED", ""}, {"ORVELLPG", ""}, {"ORVELLED_MEM", "16M"}},
            elsewhere("texte3"));
    EXPECT_TRUE(p.waitFor([&] { return p.rowText(25).find("Alt-X - Ende") != std::string::npos; }, 8000))
        << p.rowText(1);
    p.send("\x1bx");
    EXPECT_EQ(p.waitExit(3000), std::optional<int>(0));
  };
  run(prefix());
  ASSERT_EQ(readFile(own + "/ORVELLED.DOC"), readFile(kShipped + "/ORVELLED.DOC"));
  const std::string mine = "ANFANG:\r\n24.12.   Mein Heiligabend\r\nENDE:\r\n";
  std::ofstream(own + "/ORVELLED.KAL", std::ios::binary) << mine;

  // The upgrade: the same installation with a newer manual.
  const std::string newer = root->path() + "/neu";
  std::filesystem::copy(prefix(), newer, std::filesystem::copy_options::recursive);
  const std::string manual = readFile(kShipped + "/ORVELLED.DOC") + "  Neu in dieser Fassung.\r\n";
  std::ofstream(newer + "/share/orvelled/ORVELLED.DOC", std::ios::binary | std::ios::trunc) << manual;
  run(newer);
  EXPECT_EQ(readFile(own + "/ORVELLED.DOC"), manual);
  EXPECT_EQ(readFile(own + "/ORVELLED.KAL"), mine);
  EXPECT_EQ(readFile(own + "/ORVELLED.CFG"), readFile(kShipped + "/ORVELLED.CFG"));
}

}  // namespace

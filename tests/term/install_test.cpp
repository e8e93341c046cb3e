// cmake --install into a scratch prefix, then the installed editor and its
// start script started from a directory that has nothing of the editor: the
// cmake --install into a scratch prefix, then the installed editor and its
// start script started from a directory that has nothing of the editor: the
// user's own program directory appears, filled with the shipped files, and
// takes the manual of a later installation. And the Debian package that
// cpack makes of the same build.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "pty.h"

namespace {

using orvtest::kGuardMs;
using orvtest::PtySession;
using orvtest::readFile;
using orvtest::TempDir;

const std::string kShipped = std::string(ORV_SOURCE_DIR) + "/data";

class Installed : public testing::Test {
 protected:
  // Runs once before the first test of the suite, so all tests share one install. The result is
  // only stored here; each test starts by asserting that installStatus is 0 and prints installLog
  // if it is not.
  static void SetUpTestSuite() {
    root = new TempDir;
    const std::string log = root->path() + "/install.log";
    // The single quotes keep paths with spaces whole in the shell, and 2>&1 stands after the
    // redirection so that both streams end up in the log.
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

  // Googletest makes a new fixture object for each test, so every test has its own terminal
  // session although the installed tree is shared.
  PtySession pty;

  bool startScreen() {
    return pty.waitFor(
        [&] {
          return pty.rowText(1).rfind(" ORVELL-EDT", 0) == 0 &&
                 pty.rowText(25).find("Alt-X - Ende") != std::string::npos;
        },
        kGuardMs);
  }
  std::string screenText() {
    std::string s;
    for (int r = 1; r <= 25; ++r) s += pty.rowText(r) + "\n";
    return s;
  }
  std::optional<int> quit() {
    pty.send("\x1bx");
    pty.waitFor([&] { return pty.ended() || screenText().find("abspeichern") != std::string::npos; }, kGuardMs);
    if (!pty.ended()) pty.send("N");
    return pty.waitExit(kGuardMs);
  }
  // A directory with nothing of the editor in it.
  std::string elsewhere(const std::string& name) {
    const std::string dir = root->path() + "/" + name;
    std::filesystem::create_directories(dir);
    return dir;
  }
};

TempDir* Installed::root = nullptr;
// Not 0, so the tests fail if the installation never ran.
int Installed::installStatus = -1;
std::string Installed::installLog;

// False for a missing path. stat follows symbolic links, so a link to a regular file counts, and
// only the owner's execute bit is looked at.
bool executable(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
}

std::string shellQuoted(const std::string& s) { return "'" + s + "'"; }

// What a shell command prints on its standard output.
std::string output(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

std::string gunzipped(const std::string& path) { return output("gzip -dc " + shellQuoted(path) + " 2>/dev/null"); }

// gzip -n, as Debian wants it: no file name and no time stamp in the
// header, so that the same page gives the same bytes.
bool gzipWithoutNameOrTime(const std::string& path) {
  const std::string head = readFile(path).substr(0, 8);
  return head.size() == 8 && head[0] == '\x1f' && static_cast<unsigned char>(head[1]) == 0x8b &&
         (head[3] & 0x08) == 0 && head.substr(4, 4) == std::string(4, '\0');
}

// The documents a Debian package carries, under root (an installation
// prefix or an unpacked package's usr/).
void expectPackageDocuments(const std::string& root) {
  const std::string page = readFile(std::string(ORV_SOURCE_DIR) + "/man/orvelled.1");
  // The German page in the German section and, being the program's only
  // page, in the default one: man finds it in any locale.
  for (const char* dir : {"/share/man/man1/", "/share/man/de/man1/"}) {
    SCOPED_TRACE(dir);
    EXPECT_EQ(gunzipped(root + dir + "orvelled.1.gz"), page);
    EXPECT_TRUE(gzipWithoutNameOrTime(root + dir + "orvelled.1.gz"));
    EXPECT_EQ(gunzipped(root + dir + "oe.1.gz"), page);
    EXPECT_FALSE(std::filesystem::exists(root + dir + "orvelled.1"));
  }
  const std::string doc = root + "/share/doc/orvelled/";
  const std::string copyright = readFile(doc + "copyright");
  EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u)
      << copyright;
  EXPECT_NE(copyright.find("\nFiles: *\n"), std::string::npos) << copyright;
  const std::string changelog = gunzipped(doc + "changelog.gz");
  EXPECT_EQ(changelog.rfind("orvelled (", 0), 0u) << changelog;
  EXPECT_TRUE(gzipWithoutNameOrTime(doc + "changelog.gz"));
  for (const std::string& text : {copyright, changelog}) {
    EXPECT_EQ(text.find('@' + std::string("ORVELLED_MAINTAINER@")), std::string::npos) << text;
    EXPECT_EQ(text.find("@localhost"), std::string::npos) << text;
  }
}

TEST_F(Installed, PutsEverythingInItsPlace) {
  ASSERT_EQ(installStatus, 0) << installLog;
  EXPECT_TRUE(executable(prefix() + "/bin/orvelled"));
  EXPECT_TRUE(executable(prefix() + "/bin/oe"));
  EXPECT_TRUE(executable(prefix() + "/libexec/orvelled/orvrun"));
  for (const char* name : {"ORVELLED.CFG", "ORVELLED.DOC", "ORVELLED.KAL"})
    EXPECT_EQ(readFile(prefix() + "/share/orvelled/" + name), readFile(kShipped + "/" + name)) << name;
  expectPackageDocuments(prefix());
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
                                       screenText().find("HANDBUCH") != std::string::npos; }, kGuardMs))
      << screenText();
  pty.send("\x1b");
  // Alt+X only once the Esc has closed the manual.
  EXPECT_TRUE(pty.waitFor([&] { return screenText().find("Handbuch") == std::string::npos &&
                                       screenText().find("HANDBUCH") == std::string::npos; }, kGuardMs))
      << screenText();
  EXPECT_EQ(quit(), std::optional<int>(0)) << screenText();
}

TEST_F(Installed, StartScriptUsesTheInstalledProgramsAndKeepsTheUsersFiles) {
  ASSERT_EQ(installStatus, 0) << installLog;
  const std::string data = elsewhere("xdg");
  const std::string own = data + "/orvelled";
  std::filesystem::create_directories(own);
  const std::string mine = "ANFANG:\r\n01.05.   Mein Feiertag\r\nENDE:\r\n";
  // The temporary stream is destroyed at the end of this statement, so the file is written and
  // closed before the editor starts. Only the calendar exists beforehand: it must survive, while
  // the missing ORVELLED.CFG must be filled in.
  std::ofstream(own + "/ORVELLED.KAL", std::ios::binary) << mine;
  // PATH holds only the system directories, so the script cannot find the installed programs
  // through it.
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
    EXPECT_TRUE(p.waitFor([&] { return p.rowText(25).find("Alt-X - Ende") != std::string::npos; }, kGuardMs))
        << p.rowText(1);
    p.send("\x1bx");
    EXPECT_EQ(p.waitExit(kGuardMs), std::optional<int>(0));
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

// cpack -G DEB into a scratch directory, then the package's fields and
// files as dpkg shows them.
class Package : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = new TempDir;
    const std::string log = dir->path() + "/cpack.log";
    const std::string cmd = shellQuoted(ORV_CPACK) + " -G DEB --config " + shellQuoted(std::string(ORV_BUILD_DIR) + "/CPackConfig.cmake") +
                            " -B " + shellQuoted(dir->path()) + " >" + shellQuoted(log) + " 2>&1";
    status = std::system(cmd.c_str());
    cpackLog = readFile(log);
    for (const auto& e : std::filesystem::directory_iterator(dir->path()))
      if (e.path().extension() == ".deb") deb = e.path().string();
    if (!deb.empty() && std::system(("dpkg-deb -x " + shellQuoted(deb) + " " + shellQuoted(unpacked())).c_str()) != 0) deb.clear();
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  static std::string field(const std::string& name) {
    std::string v = output("dpkg-deb -f " + shellQuoted(deb) + " " + name);
    while (!v.empty() && v.back() == '\n') v.pop_back();
    return v;
  }
  static std::string unpacked() { return dir->path() + "/root"; }
  static TempDir* dir;
  static int status;
  static std::string cpackLog;
  static std::string deb;
};

TempDir* Package::dir = nullptr;
int Package::status = -1;
std::string Package::cpackLog;
std::string Package::deb;

TEST_F(Package, NamesARealMaintainerAndWhatItNeeds) {
  ASSERT_EQ(status, 0) << cpackLog;
  ASSERT_FALSE(deb.empty()) << cpackLog;
  const std::string maintainer = field("Maintainer");
  EXPECT_NE(maintainer.find('@'), std::string::npos) << maintainer;
  EXPECT_EQ(maintainer.find("@localhost"), std::string::npos) << maintainer;
  // curses and the C++ runtime linked as shared libraries show in the
  // dependencies dpkg-shlibdeps found; the libraries loaded on first use
  // are named under both releases' names.
  const std::string depends = field("Depends");
  for (const char* lib : {"libncursesw6", "libtinfo6", "libstdc++6", "libc6", "libssl3 | libssl3t64", "zlib1g"})
    EXPECT_NE(depends.find(lib), std::string::npos) << lib << " in " << depends;
  EXPECT_NE(field("Recommends").find("libpng16-16 | libpng16-16t64"), std::string::npos) << field("Recommends");
  EXPECT_NE(field("Description").find('\n'), std::string::npos) << "no extended description";
}

TEST_F(Package, CarriesItsDocumentsAndStrippedPrograms) {
  ASSERT_EQ(status, 0) << cpackLog;
  ASSERT_FALSE(deb.empty()) << cpackLog;
  expectPackageDocuments(unpacked() + "/usr");
  for (const char* program : {"/usr/bin/orvelled", "/usr/libexec/orvelled/orvrun"}) {
    const std::string path = unpacked() + program;
    ASSERT_TRUE(executable(path)) << program;
    const std::string sections = output("readelf -S -W " + shellQuoted(path));
    EXPECT_NE(sections.find(".text"), std::string::npos) << program << ": " << sections;
    EXPECT_EQ(sections.find(".symtab"), std::string::npos) << program << " is not stripped";
  }
  const std::string needed = output("readelf -d -W " + shellQuoted(unpacked() + "/usr/bin/orvelled"));
  for (const char* lib : {"libncursesw.so.6", "libtinfo.so.6", "libstdc++.so.6"})
    EXPECT_NE(needed.find("[" + std::string(lib) + "]"), std::string::npos) << "orvelled does not load " << lib;
}

}  // namespace

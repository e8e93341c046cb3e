// The user's own program directory: where it is, and how the first start
// fills it without touching what the user already has.
#include "platform/disk/program_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "scratch_fs.h"

namespace orv {
namespace {

using testing_fs::readBytes;
using testing_fs::writeBytes;

TEST(ProgramDir, UnderXdgDataHomeElseUnderHome) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string dir;
  };
  const std::vector<Case> cases = {
      {{{"XDG_DATA_HOME", "/x/daten"}, {"HOME", "/home/anna"}}, "/x/daten/orvelled"},
      {{{"XDG_DATA_HOME", "/x/daten/"}}, "/x/daten/orvelled"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/anna"}}, "/home/anna/.local/share/orvelled"},
      // A relative XDG_DATA_HOME is not to be used.
      {{{"XDG_DATA_HOME", "daten"}, {"HOME", "/home/anna"}}, "/home/anna/.local/share/orvelled"},
      {{{"HOME", "relativ"}}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(userProgramDirectory(c.env), c.dir);
}

mode_t umaskNow() {
  const mode_t m = ::umask(022);
  ::umask(m);
  return m;
}

TEST(ProgramDir, FirstStartCopiesWhatIsMissingAndKeepsTheRest) {
  testing_fs::ScratchDir root{"progdir"};
  const std::string shipped = root.path() + "/share";
  const std::string own = root.path() + "/daten/tief/orvelled";
  ::mkdir(shipped.c_str(), 0755);
  for (const char* name : kShippedFiles) writeBytes(shipped + "/" + name, std::string("geliefert ") + name);
  ASSERT_TRUE(fillProgramDirectory(own, shipped));
  for (const char* name : kShippedFiles) EXPECT_EQ(readBytes(own + "/" + name), std::string("geliefert ") + name);
  // Readable by all (under the usual umask), and no half copy left beside.
  for (const char* name : kShippedFiles) {
    struct stat st {};
    ASSERT_EQ(::stat((own + "/" + name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644 & ~umaskNow()) << name;
  }
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(own)) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"ORVELLED.CFG", "ORVELLED.DOC", "ORVELLED.KAL", kManualRecord}));

  writeBytes(own + "/ORVELLED.KAL", "meine Termine");
  ::unlink((own + "/ORVELLED.DOC").c_str());
  ASSERT_TRUE(fillProgramDirectory(own, shipped));
  EXPECT_EQ(readBytes(own + "/ORVELLED.KAL"), "meine Termine");
  EXPECT_EQ(readBytes(own + "/ORVELLED.DOC"), "geliefert ORVELLED.DOC");

  // A file where the directory should be, or nothing shipped: no program
  // directory, and the editor says the configuration is missing.
  writeBytes(root.path() + "/datei", "x");
  EXPECT_FALSE(fillProgramDirectory(root.path() + "/datei/orvelled", shipped));
  EXPECT_FALSE(fillProgramDirectory(root.path() + "/leer/orvelled", ""));
}

// The installed manual replaced by a newer one, as a package upgrade does:
// new bytes and a later time.
void install(const std::string& shipped, const std::string& manual, int step) {
  const std::string path = shipped + "/" + kManualFile;
  writeBytes(path, manual);
  const timespec times[2] = {{1700000000 + step * 100, 0}, {1700000000 + step * 100, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(ProgramDir, ManualFollowsTheInstallationUnlessTheUserChangedHisCopy) {
  struct Case {
    const char* what;
    std::function<void(const std::string& own)> before;  // done before the upgrade
    std::string afterUpgrade, setAside;                   // setAside: "" none
    std::string afterNextUpgrade;
  };
  auto rewrite = [](const char* text) {
    return [text](const std::string& own) { writeBytes(own + "/" + kManualFile, text); };
  };
  auto forgetRecord = [](const char* text) {
    return [text](const std::string& own) {
      if (*text) writeBytes(own + "/" + kManualFile, text);
      ::unlink((own + "/" + kManualRecord).c_str());
    };
  };
  const Case cases[] = {
      {"copy untouched", [](const std::string&) {}, "Handbuch 2", "", "Handbuch 3"},
      {"user's own, other size", rewrite("mein eigenes Handbuch"), "mein eigenes Handbuch", "",
       "mein eigenes Handbuch"},
      {"user's own, same size", rewrite("Handbuch X"), "Handbuch X", "", "Handbuch X"},
      // A directory an editor without the record filled: the old copy may
      // be the user's and is kept beside the new manual.
      {"no record, old copy", forgetRecord(""), "Handbuch 2", "Handbuch 1", "Handbuch 3"},
      {"no record, already the new one", forgetRecord("Handbuch 2"), "Handbuch 2", "", "Handbuch 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_fs::ScratchDir root{"manual"};
    const std::string shipped = root.path() + "/share";
    const std::string own = root.path() + "/orvelled";
    ::mkdir(shipped.c_str(), 0755);
    for (const char* name : kShippedFiles) writeBytes(shipped + "/" + name, std::string("geliefert ") + name);
    install(shipped, "Handbuch 1", 1);
    ASSERT_TRUE(fillProgramDirectory(own, shipped));
    writeBytes(own + "/ORVELLED.CFG", "meine Tasten");
    c.before(own);

    install(shipped, "Handbuch 2", 2);
    ASSERT_TRUE(fillProgramDirectory(own, shipped));
    EXPECT_EQ(readBytes(own + "/" + kManualFile), c.afterUpgrade);
    EXPECT_EQ(readBytes(own + "/ORVELLED.DOC.bak"), c.setAside);
    EXPECT_EQ(readBytes(own + "/ORVELLED.CFG"), "meine Tasten");
    // A start without an upgrade changes nothing.
    ASSERT_TRUE(fillProgramDirectory(own, shipped));
    EXPECT_EQ(readBytes(own + "/" + kManualFile), c.afterUpgrade);

    install(shipped, "Handbuch 3", 3);
    ASSERT_TRUE(fillProgramDirectory(own, shipped));
    EXPECT_EQ(readBytes(own + "/" + kManualFile), c.afterNextUpgrade);
    EXPECT_EQ(readBytes(own + "/ORVELLED.DOC.bak"), c.setAside);
  }
}

}  // namespace
}  // namespace orv

// The user's own program directory: where it is, and how the first start
// fills it without touching what the user already has.
#include "platform/program_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <map>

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
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(own), std::filesystem::directory_iterator()),
            static_cast<long>(std::size(kShippedFiles)));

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

}  // namespace
}  // namespace orv

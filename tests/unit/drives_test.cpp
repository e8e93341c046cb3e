/*
 * Tests the table that maps DOS drive letters to host directories and translates paths in both
 * directions, against a real directory tree. The fixture builds the tree first and then a table
 * pointing into it. Relative paths start from the current drive and the directory kept for it, so
 * several tests select D and change directory before the call they check. The calls that move
 * return 0 on success, 68 for a drive that cannot be used and 76 for a directory that is not
 * found.
 */
#include "platform/disk/drives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scratch_fs.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// A tree under a fresh temporary directory T:
//   T/Texte/Briefe/alt.txt   T/Texte/briefe/   T/Texte/BRIEFE.BAK/
//   T/Größe.txt   T/日本.txt   T/usb/DATEN/
// mapped as A = T/usb, D = T, E = T/fehlt (missing); C stays "/".
class DrivesTest : public ::testing::Test {
 protected:
  // Briefe and briefe lie side by side, so these tests need a host file system that tells capitals
  // apart.
  void SetUp() override {
    // With an empty path the names below would be created directly under the host root, for
    // example /Texte/Briefe.
    ASSERT_FALSE(t_.empty());
    for (const char* d : {"/Texte/Briefe", "/Texte/briefe", "/Texte/BRIEFE.BAK", "/usb/DATEN"})
      fs::create_directories(t_ + d);
    for (const char* f : {"/Texte/Briefe/alt.txt", "/Größe.txt", "/日本.txt"})
      std::ofstream(t_ + f) << "x";
    drives_ = DriveTable("A=" + t_ + "/usb;D=" + t_ + ";E=" + t_ + "/fehlt");
  }

  // Has to stand before t_: members are initialised in the order of declaration, and t_ reads its
  // value from here.
  testing_fs::ScratchDir scratch_{"drives"};
  const std::string t_ = scratch_.path();
  DriveTable drives_;
};

TEST(DriveMappings, DefaultsAndReplacements) {
  const DriveTable plain;
  EXPECT_EQ(plain.mappedLetters(), std::vector<char>{'C'});
  EXPECT_EQ(plain.hostRoot('C'), "/");
  EXPECT_EQ(plain.currentDrive(), 'C');
  EXPECT_EQ(plain.currentDirectory(), "C:\\");
  EXPECT_EQ(plain.hostRoot('D'), "");

  // Blanks around entries, a colon after the letter and a closing slash are tolerated, and the
  // host path is normalised: /srv//texte/./neu/.. becomes /srv/texte. An entry without =, without
  // a letter, with a digit or with an empty path is dropped, so only A and D join C, whose default
  // / is replaced by /home.
  const DriveTable t(" a=/media/usb/ ; D:=/srv//texte/./neu/.. ;C=/home;Q;=/x;1=/y;F=; ");
  EXPECT_EQ(t.mappedLetters(), (std::vector<char>{'A', 'C', 'D'}));
  EXPECT_EQ(t.hostRoot('a'), "/media/usb");
  EXPECT_EQ(t.hostRoot('C'), "/home");
  EXPECT_EQ(t.hostRoot('D'), "/srv/texte");
  EXPECT_TRUE(t.isMapped('d'));
  EXPECT_FALSE(t.isMapped('F'));
  EXPECT_FALSE(t.isMapped('Q'));
}

TEST(DosPaths, Split) {
  EXPECT_EQ(splitDosPath("\\A\\B"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(splitDosPath("A\\\\B\\"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(splitDosPath("A/B\\..\\C"), (std::vector<std::string>{"A", "B", "..", "C"}));
  EXPECT_TRUE(splitDosPath("\\").empty());
  EXPECT_TRUE(splitDosPath("").empty());
}

TEST_F(DrivesTest, SelectDrive) {
  // The steps build on one another. B and Z are not mapped and E is mapped to a directory that
  // does not exist; all three give 68 and leave the drive chosen before.
  const struct {
    char letter;
    int result;
    char current;
  } steps[] = {
      {'D', 0, 'D'}, {'B', 68, 'D'}, {'E', 68, 'D'}, {'a', 0, 'A'}, {'Z', 68, 'A'}, {'c', 0, 'C'},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(drives_.selectDrive(s.letter), s.result) << s.letter;
    EXPECT_EQ(drives_.currentDrive(), s.current) << s.letter;
  }
}

TEST_F(DrivesTest, ChangeDirectoryKeepsOneDirectoryPerDrive) {
  ASSERT_EQ(drives_.selectDrive('D'), 0);
  // Each row starts where the one before ended: .. leads from D:\Texte\briefe back to D:\Texte,
  // where BRIEFE then finds Briefe. Surplus .. steps stop at the root. D: alone succeeds without
  // moving, while an empty path gives 76.
  const struct {
    const char* path;
    int result;
    const char* dirD;
    const char* dirA;
  } steps[] = {
      {"TEXTE", 0, "D:\\Texte", "A:\\"},
      {"briefe", 0, "D:\\Texte\\briefe", "A:\\"},  // the exact spelling wins
      {"..", 0, "D:\\Texte", "A:\\"},
      {"BRIEFE", 0, "D:\\Texte\\Briefe", "A:\\"},  // no exact one: the first in byte order
      {"\\", 0, "D:\\", "A:\\"},
      {"D:\\texte\\BRIEFE.bak\\..\\.\\Briefe\\", 0, "D:\\Texte\\Briefe", "A:\\"},
      {"FEHLT", 76, "D:\\Texte\\Briefe", "A:\\"},
      {"alt.txt", 76, "D:\\Texte\\Briefe", "A:\\"},  // a file is no directory
      {"A:daten", 0, "D:\\Texte\\Briefe", "A:\\DATEN"},
      {"A:..", 0, "D:\\Texte\\Briefe", "A:\\"},
      {"A:\\DATEN", 0, "D:\\Texte\\Briefe", "A:\\DATEN"},
      {"B:\\", 68, "D:\\Texte\\Briefe", "A:\\DATEN"},
      {"", 76, "D:\\Texte\\Briefe", "A:\\DATEN"},
      {"D:", 0, "D:\\Texte\\Briefe", "A:\\DATEN"},
      {"..\\..\\..\\..", 0, "D:\\", "A:\\DATEN"},
      {"/Texte/Briefe", 0, "D:\\Texte\\Briefe", "A:\\DATEN"},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(drives_.changeDirectory(s.path), s.result) << s.path;
    EXPECT_EQ(drives_.currentDrive(), 'D') << s.path;
    EXPECT_EQ(drives_.currentDirectory(), s.dirD) << s.path;
    EXPECT_EQ(drives_.currentDirectoryOf('a'), s.dirA) << s.path;
  }
  // Selecting a drive returns to the directory it kept.
  ASSERT_EQ(drives_.selectDrive('A'), 0);
  EXPECT_EQ(drives_.currentDirectory(), "A:\\DATEN");
  ASSERT_EQ(drives_.selectDrive('D'), 0);
  EXPECT_EQ(drives_.currentDirectory(), "D:\\Texte\\Briefe");
}

TEST_F(DrivesTest, Absolute) {
  ASSERT_EQ(drives_.selectDrive('D'), 0);
  ASSERT_EQ(drives_.changeDirectory("TEXTE"), 0);
  ASSERT_EQ(drives_.changeDirectory("A:\\DATEN"), 0);
  // Names need not exist and keep the capitals given, and even the unmapped drive B gets a result,
  // with its root as the starting directory. From D:\Texte, ..\..\..\x ends at D:\x because the
  // root absorbs the surplus steps.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"x.txt", "D:\\Texte\\x.txt"},   {"\\x", "D:\\x"},
      {"..\\x", "D:\\x"},              {"..\\..\\..\\x", "D:\\x"},
      {"A:y", "A:\\DATEN\\y"},         {"a:\\y", "A:\\y"},
      {"C:", "C:\\"},                  {"", "D:\\Texte"},
      {".", "D:\\Texte"},              {".\\a\\.\\b\\..\\c", "D:\\Texte\\a\\c"},
      {"d:/fremd/X.TXT", "D:\\fremd\\X.TXT"}, {"D:\\A\\\\B\\", "D:\\A\\B"},
      {"B:x", "B:\\x"},
  };
  for (const auto& c : cases) EXPECT_EQ(drives_.absolute(c.in), c.out) << c.in;
}

TEST_F(DrivesTest, ToHostMatchesNamesIgnoringCase) {
  ASSERT_EQ(drives_.selectDrive('D'), 0);
  ASSERT_EQ(drives_.changeDirectory("Texte"), 0);
  const std::string t = t_;
  const struct {
    const char* dos;
    std::string host;
  } cases[] = {
      {"D:\\TEXTE\\BRIEFE\\ALT.TXT", t + "/Texte/Briefe/alt.txt"},
      {"D:\\texte\\briefe", t + "/Texte/briefe"},
      {"D:\\texte\\Briefe", t + "/Texte/Briefe"},
      {"BRIEFE.BAK", t + "/Texte/BRIEFE.BAK"},
      {"..\\GR\x99\xE1" "E.TXT", t + "/Größe.txt"},
      {"D:\\gr\x94\xE1" "e.txt", t + "/Größe.txt"},
      {"D:\\??.TXT", t + "/日本.txt"},
      {"NEU\\Datei.txt", t + "/Texte/NEU/Datei.txt"},  // missing names kept as written
      {"D:\\TEXTE\\NEU\\..\\BRIEFE", t + "/Texte/Briefe"},
      {"D:\\", t},
      {"A:\\daten", t + "/usb/DATEN"},
      {"C:\\", "/"},
      {"C:\\TMP", "/tmp"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> host = drives_.toHost(c.dos);
    ASSERT_TRUE(host.has_value()) << c.dos;
    EXPECT_EQ(*host, c.host) << c.dos;
  }
  EXPECT_FALSE(drives_.toHost("B:\\X").has_value());
}

TEST_F(DrivesTest, ExistsAsSpelled) {
  // Now alt.txt and ALT.TXT both exist, so Alt.txt fails for its spelling alone, though a lookup
  // ignoring case would find a file.
  std::ofstream(t_ + "/Texte/Briefe/ALT.TXT") << "y";
  std::ofstream(t_ + "/Texte/notiz") << "z";
  const struct {
    const char* path;
    bool spelled;
  } cases[] = {
      {"D:\\Texte\\Briefe\\alt.txt", true},
      {"D:\\Texte\\Briefe\\ALT.TXT", true},
      {"D:\\Texte\\Briefe\\Alt.txt", false},  // only in other capitals
      {"D:\\TEXTE\\Briefe\\alt.txt", true},   // the directories as they resolve
      {"D:\\Texte\\notiz.", true},            // the dot asks for no extension
      {"D:\\Texte\\NOTIZ.", false},
      {"D:\\Texte\\fehlt.txt", false},
      {"D:\\", false},
      {"Q:\\alt.txt", false},
  };
  for (const auto& c : cases) EXPECT_EQ(drives_.existsAsSpelled(c.path), c.spelled) << c.path;
}

TEST_F(DrivesTest, ToDosUsesTheDeepestDriveAndHostSpelling) {
  const std::string t = t_;
  const struct {
    std::string host;
    const char* dos;
  } cases[] = {
      {t, "D:\\"},
      {t + "/", "D:\\"},
      {t + "/texte/BRIEFE/ALT.txt", "D:\\Texte\\Briefe\\alt.txt"},
      {t + "/Texte/briefe", "D:\\Texte\\briefe"},
      {t + "/usb", "A:\\"},
      {t + "/usb/daten", "A:\\DATEN"},
      {t + "/Texte/../usb/./DATEN/", "A:\\DATEN"},
      {t + "/Größe.txt", "D:\\Gr\x94\xE1" "e.txt"},
      {t + "/日本.txt", "D:\\??.txt"},
      {t + "/Neu/Datei.txt", "D:\\Neu\\Datei.txt"},
      {"/", "C:\\"},
      {"/TMP", "C:\\tmp"},
  };
  for (const auto& c : cases) EXPECT_EQ(drives_.toDos(c.host), c.dos) << c.host;

  // Without a drive for "/" a path outside every mapping has no DOS form.
  const DriveTable narrow("C=" + t + "/Texte");
  EXPECT_EQ(narrow.toDos("/etc"), "");
  EXPECT_EQ(narrow.toDos(t + "/Texte/Briefe"), "C:\\Briefe");
}

TEST_F(DrivesTest, ToDosAndToHostAreInverse) {
  for (const std::string rel : {"", "/Texte", "/Texte/Briefe/alt.txt", "/Texte/briefe",
                                "/Größe.txt", "/日本.txt", "/usb/DATEN"}) {
    const std::string host = t_ + rel;
    const std::string dos = drives_.toDos(host);
    EXPECT_EQ(drives_.toHost(dos), host) << dos;
  }
}

TEST_F(DrivesTest, UserPaths) {
  ASSERT_EQ(drives_.selectDrive('D'), 0);
  ASSERT_EQ(drives_.changeDirectory("TEXTE"), 0);
  const std::string t = t_;
  // Only paths that begin with ./, ../ or / are taken as host paths and translated, the relative
  // ones from the current directory D:\Texte. Other input is returned untouched, even ..\X.
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"./Briefe/alt.txt", "D:\\Texte\\Briefe\\alt.txt"},
      {"./briefe", "D:\\Texte\\briefe"},
      {"../usb/DATEN/x.txt", "A:\\DATEN\\x.txt"},
      {t + "/Texte/neu.txt", "D:\\Texte\\neu.txt"},
      {"/tmp", "C:\\tmp"},
      {"BRIEF.TXT", "BRIEF.TXT"},
      {"C:\\X\\Y", "C:\\X\\Y"},
      {"..\\X", "..\\X"},
      {"/F", "C:\\F"},
  };
  for (const auto& c : cases) EXPECT_EQ(drives_.fromUserPath(c.in), c.out) << c.in;

  const DriveTable narrow("C=" + t + "/Texte");
  EXPECT_EQ(narrow.fromUserPath("/etc/passwd"), "/etc/passwd");
}

TEST_F(DrivesTest, AdoptHostDirectory) {
  drives_.adoptHostDirectory(t_ + "/texte/briefe");
  EXPECT_EQ(drives_.currentDrive(), 'D');
  EXPECT_EQ(drives_.currentDirectory(), "D:\\Texte\\briefe");
  drives_.adoptHostDirectory(t_ + "/usb");
  EXPECT_EQ(drives_.currentDrive(), 'A');
  EXPECT_EQ(drives_.currentDirectory(), "A:\\");
  EXPECT_EQ(drives_.currentDirectoryOf('D'), "D:\\Texte\\briefe");
  drives_.adoptHostDirectory("");
  EXPECT_EQ(drives_.currentDirectory(), "A:\\");
  drives_.adoptHostDirectory("/tmp");
  EXPECT_EQ(drives_.currentDirectory(), "C:\\tmp");
}

TEST_F(DrivesTest, ProcessFollowsTheCurrentDirectory) {
  const fs::path before = fs::current_path();
  auto cwd = [] { return fs::current_path().string(); };

  drives_.selectDrive('D');
  drives_.changeDirectory("TEXTE");
  EXPECT_EQ(cwd(), before.string());  // not following yet

  drives_.followProcessCwd = true;
  drives_.changeDirectory("BRIEFE");
  EXPECT_EQ(cwd(), t_ + "/Texte/Briefe");
  drives_.changeDirectory("A:DATEN");  // another drive: the process stays
  EXPECT_EQ(cwd(), t_ + "/Texte/Briefe");
  drives_.selectDrive('A');
  EXPECT_EQ(cwd(), t_ + "/usb/DATEN");
  drives_.adoptHostDirectory(t_ + "/Texte");
  EXPECT_EQ(cwd(), t_ + "/Texte");

  // The working directory is shared by the whole test process, so it must not stay inside this
  // test's temporary tree.
  fs::current_path(before);
}

}  // namespace
}  // namespace orv

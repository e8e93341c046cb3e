/*
 * Checks how host files appear under DOS names and how those names lead back to the files. Pattern
 * matching and the making of aliases are tested on plain strings first. The fixture then maps a
 * scratch directory as drive D and runs searches, path resolution and file access through one
 * DriveTable. Listing and resolving must agree on the aliases, or a name picked from a listing
 * would open another file or none.
 */
#include "platform/disk/dir_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/disk/files.h"
#include "scratch_fs.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

TEST(DosPattern, Matches) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  };
  // A '?' at the end of a part may also match nothing, so "BRIEF?.TXT" takes BRIEF.TXT and
  // BRIEF1.TXT but not BRIEF12.TXT. A pattern without an extension, "*" or "*.", takes only names
  // without one, while "*.*" takes README too.
  const Case cases[] = {
      {"BRIEF.TXT", "*.*", true},       {"README", "*.*", true},
      {"BRIEF.TXT", "*.TXT", true},     {"BRIEF.TXT", "*.txt", true},
      {"BRIEF.ASC", "*.TXT", false},    {"TEXT.ASC", "*.ASC", true},
      {"BRIEF1.TXT", "BRIEF?.TXT", true}, {"BRIEF.TXT", "BRIEF?.TXT", true},
      {"BRIEF12.TXT", "BRIEF?.TXT", false}, {"BRIEFX.TX", "BRIEF?.TXT", false},
      {"README", "*", true},            {"README.TXT", "*", false},
      {"README", "*.", true},           {"A.B", "?.?", true},
      {"AB.B", "?.?", false},           {"BRIEF.TXT", "B*.T*", true},
      {"ABRIEF.TXT", "B*.*", false},    {"brief.txt", "BRIEF.TXT", true},
      {"BRIEF.TXT", "BRIEF.TXTX", true},  // as DOS: the extension is cut to 3
      {"BRIEF.TXT", "", false},         {"", "*.*", false},
      {"GR\x99\xE1" "E.TXT", "GR\x94*.*", true},  // umlauts in either case
  };
  for (const Case& c : cases)
    EXPECT_EQ(matchesDosPattern(c.name, c.pattern), c.match) << c.name << " / " << c.pattern;
}

TEST(DosPattern, ShortNames) {
  for (const char* n : {"A", "BRIEF.TXT", "12345678.123", "A~1.B", "GR\x99\xE1" "E.TXT", "$$$.TMP"})
    EXPECT_TRUE(isShortName(n)) << n;
  // Lower case alone rules a name out: isShortName judges the finished DOS form, and turning
  // "brief.txt" into capitals is the work of dosNamesFor.
  for (const char* n : {"", "brief.txt", "123456789", "A.1234", ".PROFILE", "A.B.C", "A B.TXT", "A.",
                        "A+B", "A\xFF"})
    EXPECT_FALSE(isShortName(n)) << n;
}

// The result runs parallel to the input: dos[i] belongs to host[i], whatever order the numbers
// were given out in.
TEST(DosNames, CapitalsAndAliases) {
  struct Case {
    std::vector<std::string> host;
    std::vector<std::string> dos;
  };
  // An alias drops blanks and leading dots, puts '_' for each character DOS does not allow, cuts
  // the name to make room for "~n" and the extension to three. "archiv.tar.gz" keeps what follows
  // its last dot and becomes ARCHIV~1.GZ. Among the collisions "Langer Name 2.txt" gets ~1,
  // because the blank after "Name" (0x20) sorts before the dot (0x2E) of "Langer Name.txt".
  const Case cases[] = {
      {{"brief.txt", "README", "Größe.txt"}, {"BRIEF.TXT", "README", "GR\x99\xE1" "E.TXT"}},
      // Collisions are numbered in byte order of the host names.
      {{"Langer Name.txt", "Langer Name 2.txt"}, {"LANGER~2.TXT", "LANGER~1.TXT"}},
      // Of two spellings of one name, the one a DOS path resolves to keeps it.
      {{"readme.txt", "README.TXT"}, {"README~1.TXT", "README.TXT"}},
      {{"readme.txt", "Readme.txt"}, {"README~1.TXT", "README.TXT"}},
      // A real name that looks like an alias is not handed out twice.
      {{"langer name.txt", "LANGER~1.TXT"}, {"LANGER~2.TXT", "LANGER~1.TXT"}},
      {{".bashrc", ".profile.bak", "archiv.tar.gz", "a+b.txt", "日本.txt", "x.html"},
       {"BASHRC~1", "PROFIL~1.BAK", "ARCHIV~1.GZ", "A_B~1.TXT", "__~1.TXT", "X~1.HTM"}},
      {{"...", "a b"}, {"_~1", "AB~1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(dosNamesFor(c.host), c.dos) << c.host[0];
}

TEST(DosNames, TenthAliasShortensTheName) {
  std::vector<std::string> host;
  // Numbers of two digits throughout make byte order equal counting order, so dos[i] carries the
  // number i + 1. From ~10 on the stem gives up one more letter: "LANGE" and "~10" fill the eight
  // places.
  for (int i = 10; i < 21; ++i) host.push_back("langername " + std::to_string(i) + ".txt");
  const std::vector<std::string> dos = dosNamesFor(host);
  EXPECT_EQ(dos[0], "LANGER~1.TXT");
  EXPECT_EQ(dos[8], "LANGER~9.TXT");
  EXPECT_EQ(dos[9], "LANGE~10.TXT");
  EXPECT_EQ(dos[10], "LANGE~11.TXT");
}

TEST(DosNames, IndependentOfDirectoryOrder) {
  // The set mixes the hard cases: two spellings of one long name, a real name that looks like
  // their first alias, and a pair that differs only in case.
  std::vector<std::string> host = {"Zweiter Brief.txt", "zweiter brief.txt", "ZWEITE~1.TXT", "a",
                                   "Notizen 2024.txt", ".hidden", "kurz.txt", "KURZ.TXT"};
  // The names found in this first order are the yardstick. They stay paired with their host names,
  // so that every reordering can be compared by file and not by position.
  const std::vector<std::string> first = dosNamesFor(host);
  std::vector<std::pair<std::string, std::string>> pairs;
  for (size_t i = 0; i < host.size(); ++i) pairs.emplace_back(host[i], first[i]);
  // Every rotation, forwards and backwards: each name comes first once.
  for (size_t r = 0; r < pairs.size(); ++r)
    for (bool backwards : {false, true}) {
      std::vector<std::pair<std::string, std::string>> order = pairs;
      std::rotate(order.begin(), order.begin() + static_cast<long>(r), order.end());
      if (backwards) std::reverse(order.begin(), order.end());
      std::vector<std::string> h;
      for (const auto& p : order) h.push_back(p.first);
      const std::vector<std::string> d = dosNamesFor(h);
      for (size_t i = 0; i < h.size(); ++i) EXPECT_EQ(d[i], order[i].second) << h[i];
    }
  // Every DOS name is unique.
  std::vector<std::string> sorted = first;
  // Sorting brings equal names side by side, and adjacent_find sees nothing but neighbours.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

// T/Meine Dateien/brief.txt  T/Meine Dateien/Notiz vom Montag.txt
// T/Texte/  T/.versteckt  T/.config/  T/alt.txt (read-only)  T/neu.asc
// T/Langer Name.txt  T/fifo (a pipe)  T/kaputt -> nowhere; mapped as D.
class DirListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(t_.empty());
    for (const char* d : {"/Meine Dateien", "/Texte", "/.config"}) fs::create_directories(t_ + d);
    for (const char* f : {"/Meine Dateien/brief.txt", "/Meine Dateien/Notiz vom Montag.txt",
                          "/.versteckt", "/alt.txt", "/neu.asc", "/Langer Name.txt"})
      std::ofstream(t_ + f) << "abc";
    ::chmod((t_ + "/alt.txt").c_str(), 0444);
    // The pipe stands for what is neither file nor directory and shows with the system attribute,
    // 4; the dangling link must not be listed at all.
    ASSERT_EQ(::mkfifo((t_ + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/nirgends/da", (t_ + "/kaputt").c_str()), 0);
    drives_ = DriveTable("D=" + t_);
  }

  // "NAME attr" for every match of a search.
  std::vector<std::string> find(const std::string& pattern, uint8_t mask, int* rc = nullptr) {
    std::vector<std::string> out;
    DirSearch search;
    DosDirEntry e;
    // Only the result of findFirst goes to rc. The code that ends the loop is dropped, so a search
    // with matches reports 0.
    int r = search.findFirst(drives_, pattern, mask, e);
    if (rc) *rc = r;
    for (; r == 0; r = search.findNext(e)) out.push_back(e.name + " " + std::to_string(e.attributes));
    return out;
  }

  testing_fs::ScratchDir scratch_{"listing"};
  // Built from scratch_, which therefore has to be declared before it.
  const std::string t_ = scratch_.path();
  DriveTable drives_;
};

using Names = std::vector<std::string>;

// The mask adds to the ordinary files and never filters them out: hidden entries, directories and
// system entries appear when their bit is set, and read-only files appear even with mask 0. The
// expected lists are in order of the DOS names.
TEST_F(DirListingTest, AttributeMaskAndPattern) {
  EXPECT_EQ(find("D:\\*.*", 0), (Names{"ALT.TXT 1", "LANGER~1.TXT 0", "NEU.ASC 0"}));
  // .config is missing here although it is a directory, since its hidden bit is not in the mask.
  // The next search has both bits and shows it as 18, which is 16 + 2.
  EXPECT_EQ(find("D:\\*.*", kAttrDirectory),
            (Names{"ALT.TXT 1", "LANGER~1.TXT 0", "MEINED~1 16", "NEU.ASC 0", "TEXTE 16"}));
  EXPECT_EQ(find("D:\\*.*", kAttrHidden | kAttrDirectory),
            (Names{"ALT.TXT 1", "CONFIG~1 18", "LANGER~1.TXT 0", "MEINED~1 16", "NEU.ASC 0",
                   "TEXTE 16", "VERSTE~1 2"}));
  EXPECT_EQ(find("D:\\*.*", kAttrSystem), (Names{"ALT.TXT 1", "FIFO 4", "LANGER~1.TXT 0", "NEU.ASC 0"}));
  EXPECT_EQ(find("D:\\*.ASC", kAttrDirectory), (Names{"NEU.ASC 0"}));
  EXPECT_EQ(find("d:\\meined~1\\*.txt", 0), (Names{"BRIEF.TXT 0", "NOTIZV~1.TXT 0"}));
}

TEST_F(DirListingTest, Failures) {
  // Starts at a value no search here returns, so a code that was never stored would be noticed.
  // The codes tell the cases apart: 53 when nothing matches, 76 when the directory part is missing
  // or is a file, 68 when the drive is not mapped.
  int rc = -1;
  EXPECT_TRUE(find("D:\\*.XYZ", 0, &rc).empty());
  EXPECT_EQ(rc, 53);
  find("D:\\FEHLT\\*.*", 0, &rc);
  EXPECT_EQ(rc, 76);
  find("D:\\NEU.ASC\\*.*", 0, &rc);
  EXPECT_EQ(rc, 76);
  find("Q:\\*.*", 0, &rc);
  EXPECT_EQ(rc, 68);
  DirSearch search;
  DosDirEntry e;
  // A name without wildcards is a pattern with a single match. The entry also keeps the host
  // spelling, which is needed to reach the file.
  ASSERT_EQ(search.findFirst(drives_, "D:\\NEU.ASC", 0, e), 0);
  EXPECT_EQ(e.hostName, "neu.asc");
  EXPECT_EQ(e.size, 3);
  EXPECT_EQ(search.findNext(e), 53);
  // Asking again after the end gives the same code and does not start the search over.
  EXPECT_EQ(search.findNext(e), 53);
}

TEST_F(DirListingTest, RelativePatternsUseTheCurrentDirectory) {
  ASSERT_EQ(drives_.selectDrive('D'), 0);
  ASSERT_EQ(drives_.changeDirectory("D:\\MEINED~1"), 0);
  EXPECT_EQ(find("*.*", 0), (Names{"BRIEF.TXT 0", "NOTIZV~1.TXT 0"}));
  // A drive letter without a backslash after it still means that drive's current directory, here
  // MEINED~1.
  EXPECT_EQ(find("D:B*.*", 0), (Names{"BRIEF.TXT 0"}));
}

// Each part of a path is resolved by itself and without regard to case, directories as well as the
// file at the end.
TEST_F(DirListingTest, AliasesResolveToTheirHostFiles) {
  EXPECT_EQ(drives_.toHost("D:\\LANGER~1.TXT"), t_ + "/Langer Name.txt");
  EXPECT_EQ(drives_.toHost("d:\\langer~1.txt"), t_ + "/Langer Name.txt");
  EXPECT_EQ(drives_.toHost("D:\\MEINED~1\\NOTIZV~1.TXT"), t_ + "/Meine Dateien/Notiz vom Montag.txt");
  EXPECT_EQ(drives_.toHost("D:\\MEINED~1\\BRIEF.TXT"), t_ + "/Meine Dateien/brief.txt");
  EXPECT_EQ(drives_.toHost("D:\\VERSTE~1"), t_ + "/.versteckt");
  // An alias nobody has is a new name, kept as written.
  EXPECT_EQ(drives_.toHost("D:\\LANGER~2.TXT"), t_ + "/LANGER~2.TXT");
  // An unknown directory is kept as written too, along with everything below it.
  EXPECT_EQ(drives_.toHost("D:\\MEINED~2\\X"), t_ + "/MEINED~2/X");
  EXPECT_TRUE(fileExists(drives_, "D:\\MEINED~1\\NOTIZV~1.TXT"));
  EXPECT_TRUE(directoryExists(drives_, "D:\\MEINED~1"));
  EXPECT_EQ(drives_.changeDirectory("D:\\MEINED~1"), 0);
  std::vector<std::string> lines;
  EXPECT_EQ(readTextLines(drives_, "D:\\LANGER~1.TXT", lines), 0);
  EXPECT_EQ(lines, Names{"abc"});
}

// The three extra files compete for names already in use: a real LANGER~1.TXT pushes "Langer
// Name.txt" to another number, a second spelling needs an alias of its own, and NEU.ASC takes the
// plain name from neu.asc. The host file system has to tell upper from lower case for this.
TEST_F(DirListingTest, EveryListedNameResolvesBack) {
  std::ofstream(t_ + "/LANGER~1.TXT") << "real";
  std::ofstream(t_ + "/langer name.TXT") << "second";
  std::ofstream(t_ + "/NEU.ASC") << "capital";
  std::vector<DosDirEntry> all;
  ASSERT_EQ(listHostDirectory(t_, all), 0);
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const DosDirEntry& e) { return e.hostName == "kaputt"; }), 0);
  for (const DosDirEntry& e : all)
    EXPECT_EQ(drives_.toHost("D:\\" + e.name), t_ + "/" + e.hostName) << e.name;
}

}  // namespace
}  // namespace orv

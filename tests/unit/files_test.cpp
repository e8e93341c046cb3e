/*
 * Checks text reading, file queries and the translation of errno values to runtime error numbers
 * against real files in a temporary directory. The fixture maps that directory as drive D: and
 * makes it current, so a test writes through the host path in root_ and looks the file up by its
 * DOS path through drives_. Most tests walk a table of cases and print the input when one fails.
 * Error 0 means success throughout.
 */
#include "platform/disk/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace orv {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp puts the final name into this array, so it must be writable and not a pointer to a
    // literal.
    char tmpl[] = "/tmp/orv-files-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    fs::create_directory(root_ + "/Daten");
    drives_ = DriveTable("D=" + root_);
    // With D: current, bare names such as "TEXT.TXT" resolve in root_.
    ASSERT_EQ(drives_.selectDrive('D'), 0);
  }
  void TearDown() override {
    // The error_code form of remove_all reports a failed cleanup here instead of throwing out of
    // the test.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void write(const std::string& name, const std::string& bytes) {
    // Binary mode keeps CR, LF and code 26 exactly as given. The temporary stream closes at the
    // end of the statement, so the bytes are on file before the test reads them.
    std::ofstream(root_ + "/" + name, std::ios::binary) << bytes;
  }

  std::string root_;
  DriveTable drives_;
};

TEST_F(FilesTest, LineEnds) {
  using Lines = std::vector<std::string>;
  // CR LF is one line end, but LF CR is two: "a\n\rb" gives "a", "", "b". Code 26 ends the text,
  // and a last line without an end still counts. The last case passes its length of 9, since the
  // zero byte would otherwise cut the string.
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\r", {"a"}},
      {"\r\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\n\nb\r\rc", {"a", "", "b", "", "c"}},
      {"a\x1A" "b\r\n", {"a"}},
      {"a\r\n\x1A" "Rest\r\n", {"a"}},
      {"a\r\x1A\n", {"a"}},
      {"\x1A" "abc", {}},
      {std::string("x\ty\0z \x84\xE1\xC9", 9), {std::string("x\ty\0z \x84\xE1\xC9", 9)}},
  };
  for (const auto& c : cases) {
    write("text.txt", c.bytes);
    // The old entry must vanish even for an empty file, which shows that the list is replaced and
    // not appended to.
    Lines lines{"stale"};
    EXPECT_EQ(readTextLines(drives_, "TEXT.TXT", lines), 0);
    EXPECT_EQ(lines, c.lines) << ::testing::PrintToString(c.bytes);
  }
}

// A configuration, manual or holiday file saved by a Linux editor is UTF-8;
// read with utf8Aware its characters come back as the CP437 codes.
TEST_F(FilesTest, Utf8AwareReadingDecodesOnlyAWholeUtf8File) {
  using Lines = std::vector<std::string>;
  // Decoding is all or nothing: the euro sign in the last case also leaves the C3 A4 before it as
  // two bytes.
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"M\xC3\xA4rz\nGr\xC3\xBC\xC3\x9F" "e \xC2\xA7" "3\n", {"M\x84rz", "Gr\x81\xE1" "e \x15" "3"}},
      {"\xEF\xBB\xBFplain\r\n", {"plain"}},                    // the mark alone makes it UTF-8
      {"M\x84rz\r\n", {"M\x84rz"}},                             // CP437 as it is
      {"\xC3\xA4 und \x84\n", {"\xC3\xA4 und \x84"}},            // not UTF-8 throughout
      {"\xC3\xA4 \xE2\x82\xAC\n", {"\xC3\xA4 \xE2\x82\xAC"}},  // the euro sign has no code
  };
  for (const auto& c : cases) {
    write("text.txt", c.bytes);
    Lines lines;
    EXPECT_EQ(readTextLines(drives_, "TEXT.TXT", lines, true), 0);
    EXPECT_EQ(lines, c.lines) << ::testing::PrintToString(c.bytes);
  }
  // Without the flag the bytes stay as they are.
  write("text.txt", "M\xC3\xA4rz\n");
  Lines lines;
  EXPECT_EQ(readTextLines(drives_, "TEXT.TXT", lines), 0);
  EXPECT_EQ(lines, Lines{"M\xC3\xA4rz"});
}

TEST_F(FilesTest, LongTextKeepsEveryLine) {
  std::string bytes;
  const char* const ends[] = {"\r\n", "\n", "\r"};
  // The three line ends take turns, and a digit follows each but the last, so no lone CR can merge
  // with a following LF.
  for (int i = 0; i < 20000; ++i) bytes += std::to_string(i) + ends[i % 3];
  write("lang.txt", bytes);
  std::vector<std::string> lines;
  ASSERT_EQ(readTextLines(drives_, "D:\\LANG.TXT", lines), 0);
  ASSERT_EQ(lines.size(), 20000u);
  EXPECT_EQ(lines[0], "0");
  EXPECT_EQ(lines[12345], "12345");
  EXPECT_EQ(lines[19999], "19999");
}

TEST_F(FilesTest, ReadFailures) {
  write("Daten/da.txt", "x\r\n");
  // 53 means the last name is missing, 76 that a directory on the way is missing or is a file, 75
  // that the path is itself a directory, 68 that the drive is not mapped.
  const struct {
    const char* path;
    int error;
  } cases[] = {
      {"D:\\DATEN\\DA.TXT", 0},  {"D:\\FEHLT.TXT", 53},        {"D:\\DATEN\\FEHLT.TXT", 53},
      {"D:\\NICHT\\DA.TXT", 76}, {"D:\\DATEN\\DA.TXT\\X", 76}, {"D:\\DATEN", 75},
      {"B:\\DA.TXT", 68},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines{"stale"};
    EXPECT_EQ(readTextLines(drives_, c.path, lines), c.error) << c.path;
    if (c.error != 0) {
      EXPECT_TRUE(lines.empty()) << c.path;
    }
  }
  if (::geteuid() != 0) {  // root reads everything
    write("gesperrt.txt", "x");
    ::chmod((root_ + "/gesperrt.txt").c_str(), 0);
    std::vector<std::string> lines;
    // Mode 0 shuts out the owner too. TearDown can still delete the file, because that takes write
    // permission on the directory, not on the file.
    EXPECT_EQ(readTextLines(drives_, "GESPERRT.TXT", lines), 75);
  }
}

TEST_F(FilesTest, ExistenceAndLength) {
  write("Daten/Brief.txt", "12345");
  write("leer.txt", "");
  const struct {
    const char* path;
    bool file, dir;
    // -1 stands for a directory or a missing file, which keeps both apart from an empty file with
    // length 0.
    long long length;
  } cases[] = {
      {"D:\\DATEN\\BRIEF.TXT", true, false, 5}, {"daten\\brief.txt", true, false, 5},
      {"LEER.TXT", true, false, 0},             {"D:\\DATEN", false, true, -1},
      {"D:\\daten\\", false, true, -1},         {"D:\\", false, true, -1},
      {"FEHLT.TXT", false, false, -1},          {"B:\\X", false, false, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fileExists(drives_, c.path), c.file) << c.path;
    EXPECT_EQ(directoryExists(drives_, c.path), c.dir) << c.path;
    EXPECT_EQ(fileLength(drives_, c.path), c.length) << c.path;
  }
}

// The writing flag matters only for EACCES and EPERM in this table: 75 when reading, 70 when
// writing.
TEST(ErrnoMapping, Table) {
  const struct {
    int err;
    int reading, writing;
  } cases[] = {
      {0, 0, 0},         {ENOENT, 53, 53},       {ENOTDIR, 76, 76},     {EROFS, 70, 70},
      {EACCES, 75, 70},  {EPERM, 75, 70},        {ENOSPC, 61, 61},      {EDQUOT, 61, 61},
      {ENAMETOOLONG, 64, 64}, {EINVAL, 64, 64},  {EIO, 57, 57},         {ENXIO, 68, 68},
      {ENODEV, 68, 68},  {EMFILE, 67, 67},       {ENFILE, 67, 67},      {EISDIR, 75, 75},
      {EEXIST, 58, 58},  {EXDEV, 74, 74},        {ENOMEDIUM, 71, 71},   {EPIPE, 57, 57},
      {ENOMEM, 57, 57},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errnoToRuntimeError(c.err, false), c.reading) << c.err;
    EXPECT_EQ(errnoToRuntimeError(c.err, true), c.writing) << c.err;
  }
}

// Given the host path, ENOENT is refined by looking at the parent: 53 if that directory exists, 76
// if it is missing or a plain file. EACCES stays 70 even though the parent is missing.
TEST_F(FilesTest, MissingFileOrMissingDirectory) {
  EXPECT_EQ(errnoToRuntimeError(ENOENT, true, root_ + "/Daten/neu.txt"), 53);
  EXPECT_EQ(errnoToRuntimeError(ENOENT, true, root_ + "/Fehlt/neu.txt"), 76);
  write("datei", "");
  EXPECT_EQ(errnoToRuntimeError(ENOENT, false, root_ + "/datei/neu.txt"), 76);
  EXPECT_EQ(errnoToRuntimeError(EACCES, true, root_ + "/Fehlt/neu.txt"), 70);
}

}  // namespace
}  // namespace orv

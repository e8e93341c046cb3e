/*
 * Checks that a save either puts the whole new text in place or leaves the old file alone, on real
 * files in a scratch directory. The tests prepare and inspect files by their host paths but call
 * the code under test with DOS paths, which a drive table maps onto that directory. Two ways of
 * saving run through the tests: renaming a new file over the old one, and overwriting in place
 * where a rename would break a hard link or the directory takes no new file. Results are judged by
 * return code, content, mode, link count and by leftovers in the directory.
 */
#include "platform/disk/safe_save.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>

#include "platform/disk/private_file.h"
#include "platform/machine/dos_errors.h"
#include "scratch_fs.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using testing_fs::readBytes;
using testing_fs::SmallFs;
using testing_fs::writeBytes;

// The mask drops the file type and keeps the permission, set-id and sticky bits. A file that
// cannot be examined yields 0, so a missing file shows up as a wrong mode and not as an error.
// Links are followed.
mode_t modeOf(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Names in the directory other than the ones a test made: leftovers of a save.
std::string strayFiles(const std::string& dir, std::initializer_list<std::string> known) {
  // Known names are permitted, not required: a listed file that is absent goes unnoticed, which
  // lets both rounds of a loop share one list. Names must match in case. An empty result means no
  // leftovers; otherwise the failed comparison prints the stray names.
  std::string out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    bool k = false;
    for (const std::string& s : known) k = k || s == n;
    if (!k) out += n + " ";
  }
  return out;
}

class SafeSaveTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test works with an empty root,
  // where host() would give paths right under the host's own root directory.
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    drives_ = DriveTable("D=" + root_);
  }
  std::string host(const std::string& name) const { return root_ + "/" + name; }

  // Must stay ahead of root_, which is initialised from its path; members are built in the order
  // they are declared.
  testing_fs::ScratchDir scratch_{"safesave"};
  const std::string root_ = scratch_.path();
  DriveTable drives_;
};

// Only the owner's write bit follows readOnly, the other bits stay. So 0664 saved as read-only
// becomes 0464, with the group's write bit kept, and 0444 saved without it becomes 0644.
TEST_F(SafeSaveTest, ReplacesByRenameKeepingModeAndChoosingWriteBit) {
  const struct {
    mode_t before;
    bool readOnly;
    mode_t after;
  } cases[] = {
      {0640, false, 0640},
      {0444, false, 0644},  // a protected file becomes writable again
      {0664, true, 0464},
      {0400, true, 0400},
  };
  // The same file serves every round, so each ends by restoring 0644; otherwise the next round's
  // preparation could be refused by a mode such as 0464.
  for (const auto& c : cases) {
    writeBytes(host("BRIEF.TXT"), "alt\r\n");
    ::chmod(host("BRIEF.TXT").c_str(), c.before);
    SaveMethod m{};
    SafeSaveOptions o;
    o.readOnly = c.readOnly;
    ASSERT_EQ(safeSave(drives_, "D:\\BRIEF.TXT", "neu", o, &m), 0);
    EXPECT_EQ(m, SaveMethod::Renamed);
    EXPECT_EQ(readBytes(host("BRIEF.TXT")), "neu");
    EXPECT_EQ(modeOf(host("BRIEF.TXT")), c.after) << std::oct << c.before;
    EXPECT_EQ(strayFiles(root_, {"BRIEF.TXT"}), "");
    ::chmod(host("BRIEF.TXT").c_str(), 0644);
  }
}

TEST_F(SafeSaveTest, NewFileAndCaseInsensitiveName) {
  // The length is given because the string would otherwise end at the zero byte. The save has to
  // treat its text as bytes and write all three.
  ASSERT_EQ(safeSave(drives_, "D:\\NEU.ASC", std::string("a\0b", 3)), 0);
  EXPECT_EQ(readBytes(host("NEU.ASC")), std::string("a\0b", 3));
  writeBytes(host("brief.txt"), "alt");
  // The DOS name finds the existing lower-case file and replaces it under its own spelling,
  // instead of making a second file beside it.
  ASSERT_EQ(safeSave(drives_, "D:\\BRIEF.TXT", "neu"), 0);
  EXPECT_EQ(readBytes(host("brief.txt")), "neu");
  EXPECT_FALSE(fs::exists(host("BRIEF.TXT")));
}

TEST_F(SafeSaveTest, SymlinkKeepsTheLinkAndChangesItsFile) {
  fs::create_directory(host("echt"));
  writeBytes(host("echt/brief.txt"), "alt");
  // This target is relative and must be resolved from the link's directory, not the working
  // directory of the process. The chain tested next starts with an absolute link and then passes
  // through this one.
  fs::create_symlink("echt/brief.txt", host("BRIEF.TXT"));
  fs::create_symlink(host("BRIEF.TXT"), host("KETTE.TXT"));  // a link to the link
  ASSERT_EQ(safeSave(drives_, "D:\\KETTE.TXT", "neu"), 0);
  EXPECT_TRUE(fs::is_symlink(host("BRIEF.TXT")));
  EXPECT_TRUE(fs::is_symlink(host("KETTE.TXT")));
  EXPECT_EQ(readBytes(host("echt/brief.txt")), "neu");

  // A link whose file is gone yet: the file comes into being behind it.
  fs::create_symlink("echt/spaeter.txt", host("SPAETER.TXT"));
  ASSERT_EQ(safeSave(drives_, "D:\\SPAETER.TXT", "erst"), 0);
  EXPECT_TRUE(fs::is_symlink(host("SPAETER.TXT")));
  EXPECT_EQ(readBytes(host("echt/spaeter.txt")), "erst");
}

// A rename would leave B.TXT with the old text and a link count of 1. Reading through B.TXT also
// shows that the file was shortened: 17 bytes give way to 4 with no old tail left.
TEST_F(SafeSaveTest, HardLinksAreOverwrittenInPlace) {
  writeBytes(host("A.TXT"), "alter langer Text");
  fs::create_hard_link(host("A.TXT"), host("B.TXT"));
  SaveMethod m{};
  ASSERT_EQ(safeSave(drives_, "D:\\A.TXT", "kurz", {}, &m), 0);
  EXPECT_EQ(m, SaveMethod::InPlace);
  EXPECT_EQ(readBytes(host("B.TXT")), "kurz");
  EXPECT_EQ(fs::hard_link_count(host("A.TXT")), 2u);
}

TEST_F(SafeSaveTest, BackupHoldsTheOldTextInBothMethods) {
  for (bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "in place" : "rename");
    writeBytes(host("BRIEF.TXT"), "alt");
    writeBytes(host("BRIEF.bak"), "uralt");
    // The second name is what makes the save choose the in-place way. It is removed at the end of
    // the round, and removing it when it was never made is no error.
    if (linked) fs::create_hard_link(host("BRIEF.TXT"), host("ZWEIT.TXT"));
    SafeSaveOptions o;
    o.backupPath = "D:\\BRIEF.bak";
    ASSERT_EQ(safeSave(drives_, "D:\\BRIEF.TXT", "neu", o), 0);
    EXPECT_EQ(readBytes(host("BRIEF.TXT")), "neu");
    EXPECT_EQ(readBytes(host("BRIEF.bak")), "alt");
    EXPECT_EQ(strayFiles(root_, {"BRIEF.TXT", "BRIEF.bak", "ZWEIT.TXT"}), "");
    fs::remove(host("ZWEIT.TXT"));
  }
  // Nothing to keep when the file is new.
  SafeSaveOptions o;
  o.backupPath = "D:\\NEU.bak";
  ASSERT_EQ(safeSave(drives_, "D:\\NEU.TXT", "x", o), 0);
  EXPECT_FALSE(fs::exists(host("NEU.bak")));
}

TEST_F(SafeSaveTest, ABackupNameThatIsTheFileItselfIsNoBackup) {
  for (bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "in place" : "rename");
    writeBytes(host("x.bak"), "alt");
    if (linked) fs::create_hard_link(host("x.bak"), host("ZWEIT.TXT"));
    SafeSaveOptions o;
    // Differs from the saved name only in case and so leads to the same file. Comparing the
    // spellings would miss that, so the two have to be recognised as one file.
    o.backupPath = "D:\\X.BAK";
    ASSERT_EQ(safeSave(drives_, "D:\\x.bak", "neu", o), 0);
    EXPECT_EQ(readBytes(host("x.bak")), "neu");
    EXPECT_EQ(strayFiles(root_, {"x.bak", "ZWEIT.TXT"}), "");
    if (linked) {
      // Still the one file under both names.
      EXPECT_EQ(readBytes(host("ZWEIT.TXT")), "neu");
      EXPECT_EQ(fs::hard_link_count(host("x.bak")), 2u);
    }
    fs::remove(host("ZWEIT.TXT"));
  }
  // The backup name already a second name of the file: the old text stays
  // under it, and nothing else is left.
  writeBytes(host("A.TXT"), "alt");
  // Here both names share one file, so writing in place would change the backup along with the
  // text. The two must come apart for A.bak to keep the old bytes.
  fs::create_hard_link(host("A.TXT"), host("A.bak"));
  SafeSaveOptions o;
  o.backupPath = "D:\\A.bak";
  ASSERT_EQ(safeSave(drives_, "D:\\A.TXT", "neu", o), 0);
  EXPECT_EQ(readBytes(host("A.TXT")), "neu");
  EXPECT_EQ(readBytes(host("A.bak")), "alt");
  EXPECT_EQ(strayFiles(root_, {"x.bak", "A.TXT", "A.bak"}), "");
}

// A file newly made by root belongs to root, so a save that replaces the file has to hand owner
// and group over to the new one.
TEST_F(SafeSaveTest, ForeignOwnerIsKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  writeBytes(host("FREMD.TXT"), "alt");
  ASSERT_EQ(::chown(host("FREMD.TXT").c_str(), 65534, 65534), 0);
  ASSERT_EQ(safeSave(drives_, "D:\\FREMD.TXT", "neu"), 0);
  struct stat st;
  ASSERT_EQ(::stat(host("FREMD.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(readBytes(host("FREMD.TXT")), "neu");
}

TEST_F(SafeSaveTest, DirectoryWithoutWritePermissionIsWrittenInPlace) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any directory";
  fs::create_directory(host("zu"));
  writeBytes(host("zu/BRIEF.TXT"), "alt");
  ::chmod(host("zu").c_str(), 0555);
  SaveMethod m{};
  // The result is kept and checked only after the directory is writable again: a failing ASSERT
  // leaves the test at once, and a directory left at 0555 could not be emptied by an ordinary
  // user.
  const int r = safeSave(drives_, "D:\\ZU\\BRIEF.TXT", "neu", {}, &m);
  ::chmod(host("zu").c_str(), 0755);
  ASSERT_EQ(r, 0);
  EXPECT_EQ(m, SaveMethod::InPlace);
  EXPECT_EQ(readBytes(host("zu/BRIEF.TXT")), "neu");
  // A new file cannot be made there at all.
  ::chmod(host("zu").c_str(), 0555);
  EXPECT_EQ(safeSave(drives_, "D:\\ZU\\NEU.TXT", "x"), 70);
  ::chmod(host("zu").c_str(), 0755);
}

TEST_F(SafeSaveTest, FailuresLeaveTheOldFileAsItWas) {
  SmallFs small;
  if (!small.mounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
  DriveTable d("E=" + small.dir());
  const std::string old = "alter Text\r\nzweite Zeile";
  const std::string big(200 * 1024, 'n');
  writeBytes(small.dir() + "/BRIEF.TXT", old);
  writeBytes(small.dir() + "/BRIEF.bak", "uralt");
  // The second name sends BRIEF.TXT down the in-place way, while SOLO.TXT with its single name can
  // be replaced by rename. In place is the harder case, since cutting the old file short before
  // the space is certain would lose it.
  fs::create_hard_link(small.dir() + "/BRIEF.TXT", small.dir() + "/LINK.TXT");
  writeBytes(small.dir() + "/SOLO.TXT", old);

  const struct {
    const char* name;
    bool backup;
  } cases[] = {{"E:\\SOLO.TXT", false}, {"E:\\SOLO.TXT", true}, {"E:\\BRIEF.TXT", false}, {"E:\\BRIEF.TXT", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.backup ? " with backup" : ""));
    SafeSaveOptions o;
    if (c.backup) o.backupPath = "E:\\BRIEF.bak";
    EXPECT_EQ(safeSave(d, c.name, big, o), 61);
    EXPECT_EQ(readBytes(small.dir() + "/SOLO.TXT"), old);
    EXPECT_EQ(readBytes(small.dir() + "/BRIEF.TXT"), old);
    EXPECT_EQ(fs::file_size(small.dir() + "/BRIEF.TXT"), old.size());
    EXPECT_EQ(strayFiles(small.dir(), {"BRIEF.TXT", "BRIEF.bak", "LINK.TXT", "SOLO.TXT"}), "");
  }
  // A full disk with a small text to write: the last bytes run out too.
  small.fill();
  EXPECT_NE(safeSave(d, "E:\\NEU.TXT", std::string(8192, 'x')), 0);
  EXPECT_EQ(strayFiles(small.dir(), {"BRIEF.TXT", "BRIEF.bak", "LINK.TXT", "SOLO.TXT", "ballast"}), "");

  // Removed while the file system still accepts changes, and so that the refusals below come from
  // its being read-only and not from a full disk.
  fs::remove(small.dir() + "/ballast");
  ASSERT_TRUE(small.makeReadOnly());
  EXPECT_EQ(safeSave(d, "E:\\SOLO.TXT", "neu"), 70);
  EXPECT_EQ(safeSave(d, "E:\\BRIEF.TXT", "neu"), 70);
  EXPECT_EQ(readBytes(small.dir() + "/SOLO.TXT"), old);
  EXPECT_EQ(readBytes(small.dir() + "/BRIEF.TXT"), old);
}

// Each obstacle has its own code: a directory missing on the way, a drive not in the table, and a
// directory standing where the file should go.
TEST_F(SafeSaveTest, MissingPathsAndDrives) {
  EXPECT_EQ(safeSave(drives_, "D:\\FEHLT\\BRIEF.TXT", "x"), 76);
  EXPECT_EQ(safeSave(drives_, "Q:\\BRIEF.TXT", "x"), 68);
  fs::create_directory(host("ORDNER"));
  EXPECT_EQ(safeSave(drives_, "D:\\ORDNER", "x"), 75);
}

TEST_F(SafeSaveTest, APipeNobodyReadsIsNotWaitedFor) {
  ASSERT_EQ(::mkfifo(host("ROHR").c_str(), 0644), 0);
  // Opening a pipe for writing normally blocks until someone reads, so the save runs in its own
  // thread. The future's destructor waits for that thread, so a stuck save would hang the test
  // even after a failed check.
  std::future<int> save = std::async(std::launch::async, [&] { return safeSave(drives_, "D:\\ROHR", "x"); });
  const bool atOnce = save.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  // A save that waits for a reader instead is given one, so that the test
  // ends; it stays open until the save is done.
  if (!atOnce) {
    // Opened without blocking, a reader gets its end at once even if no writer is there yet, and
    // that releases the waiting save.
    const int reader = ::open(host("ROHR").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    save.wait();
    if (reader >= 0) ::close(reader);
  }
  EXPECT_TRUE(atOnce);
  EXPECT_EQ(save.get(), 68);
  EXPECT_EQ(strayFiles(root_, {"ROHR"}), "");
}

// A write that takes nothing (returns 0) would take nothing the next time
// too: the save ends at once as a full disk, never spins, and leaves the
// old file as it was and no new one behind.
TEST_F(SafeSaveTest, AWriteThatTakesNothingEndsTheSave) {
  writeBytes(host("ALT.TXT"), "alt\n");
  ASSERT_EQ(::symlink("/dev/null", host("GERAET").c_str()), 0);
  struct Case {
    const char* what;
    std::function<int()> save;
  };
  const Case cases[] = {
      {"a file replaced", [&] { return safeSave(drives_, "D:\\ALT.TXT", "neu\n"); }},
      {"a device", [&] { return safeSave(drives_, "D:\\GERAET", "neu\n"); }},
      {"a rescue copy",
       [&] {
         // The bytes come through a callback that hands them to put. It hands over a single piece,
         // in keeping with the one write expected below.
         const BytePieces bytes = [](const std::function<void(std::string_view)>& put) { put("neu\n"); };
         return writeFreshFile(drives_, "D:\\RETTUNG.SAV", bytes, 0600);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // After a few hundred writes a spinning save is stopped with another
    // error, so that the test ends either way.
    int writes = 0;
    // Returning 0 lets a host call go ahead, so only writes are disturbed. The counter shows that
    // the save gave up after its first try.
    drives_.injectFault = [&](HostCall call) {
      if (call != HostCall::Write) return 0;
      return ++writes < 300 ? kWriteTakesNothing : EIO;
    };
    EXPECT_EQ(c.save(), kDiskFull);
    EXPECT_EQ(writes, 1);
    // Cleared before the round ends, because the hook refers to the local counter, which is gone
    // after that.
    drives_.injectFault = nullptr;
    EXPECT_EQ(strayFiles(root_, {"ALT.TXT", "GERAET"}), "");
  }
  EXPECT_EQ(readBytes(host("ALT.TXT")), "alt\n");
}

TEST_F(SafeSaveTest, FreeSpaceIsTheFileSystemsInBytes) {
  SmallFs small("1m");
  if (!small.mounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
  DriveTable d("E=" + small.dir());
  EXPECT_EQ(freeSpace(d, "E:\\"), 1024 * 1024);
  // None of this path exists below the drive, yet the answer is the same: the drive alone decides.
  EXPECT_EQ(freeSpace(d, "E:\\GIBT\\ES\\NICHT.TXT"), 1024 * 1024);
  writeBytes(small.dir() + "/A", std::string(100 * 1024, 'a'));
  // 100 KiB fills whole 4 KiB pages, 25 of them, so exactly 102400 bytes go missing from 1048576.
  // A size that left a page partly filled would not come out even.
  EXPECT_EQ(freeSpace(d, "E:\\"), 1024 * 1024 - 100 * 1024);
  EXPECT_EQ(freeSpace(d, "Q:\\"), -1);
  // Larger than 16 bits can count.
  EXPECT_GT(freeSpace(drives_, "D:\\"), 65535);
}

TEST_F(SafeSaveTest, AttributesRenameDelete) {
  writeBytes(host("A.TXT"), "a");
  int attrs = 0;
  ASSERT_EQ(setFileAttributes(drives_, "D:\\A.TXT", kDosReadOnly | kDosArchive), 0);
  EXPECT_EQ(modeOf(host("A.TXT")) & S_IWUSR, 0u);
  ASSERT_EQ(getFileAttributes(drives_, "D:\\A.TXT", attrs), 0);
  EXPECT_EQ(attrs, kDosReadOnly | kDosArchive);
  // Attributes are set as a whole: leaving out the read-only flag takes it away. The lower-case
  // name reaches the same file.
  ASSERT_EQ(setFileAttributes(drives_, "D:\\a.txt", kDosArchive), 0);
  ASSERT_EQ(getFileAttributes(drives_, "D:\\A.TXT", attrs), 0);
  EXPECT_EQ(attrs, kDosArchive);
  EXPECT_EQ(getFileAttributes(drives_, "D:\\FEHLT.TXT", attrs), 53);

  writeBytes(host("B.TXT"), "b");
  // A plain host rename would silently replace B.TXT, so the existing target has to be noticed
  // first. A.TXT is still there afterwards, as the next rename needs it.
  EXPECT_EQ(renameFile(drives_, "D:\\A.TXT", "D:\\B.TXT"), 58);
  EXPECT_EQ(renameFile(drives_, "D:\\A.TXT", "D:\\C.TXT"), 0);
  EXPECT_EQ(readBytes(host("C.TXT")), "a");
  EXPECT_EQ(renameFile(drives_, "D:\\A.TXT", "D:\\D.TXT"), 53);
  EXPECT_EQ(deleteFile(drives_, "D:\\c.txt"), 0);
  EXPECT_FALSE(fs::exists(host("C.TXT")));
  EXPECT_EQ(deleteFile(drives_, "D:\\C.TXT"), 53);
}

}  // namespace
}  // namespace orv

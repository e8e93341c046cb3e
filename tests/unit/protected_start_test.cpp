/*
 * Writes small documents into a scratch directory mapped as drive D and checks that
 * isProtectedDocument finds the password line first or directly after the layout line, with either
 * line ending.
 */
#include "files/protected_start.h"

#include <gtest/gtest.h>

#include "scratch_fs.h"

namespace orv {
namespace {

TEST(ProtectedStart, PasswordLineFirstOrAfterTheLayoutLine) {
  testing_fs::ScratchDir dir("protected");
  ASSERT_FALSE(dir.path().empty());
  DriveTable drives("D=" + dir.path());
  struct Case {
    const char* bytes;
    bool is;
  } cases[] = {
      {"REM @@pw:ABCDEFGHIJKL\r\ntext\r\n", true},
      {"REM @@@,0,79,1,60,0,LPT1:\r\nREM @@pw:ABCDEFGHIJKL\r\ntext\r\n", true},
      {"REM @@@,0,79,1,60,0,LPT1:\nREM @@pw:ABCDEFGHIJKL\n", true},
      {"Hallo\r\nREM @@pw:ABCDEFGHIJKL\r\n", false},
      {"REM @@@,0,79,1,60,0,LPT1:\r\ntext\r\n", false},
      {"", false},
  };
  for (const Case& c : cases) {
    testing_fs::writeBytes(dir.path() + "/DOK.TXT", c.bytes);
    EXPECT_EQ(isProtectedDocument(drives, "D:\\DOK.TXT"), c.is) << c.bytes;
  }
  // A missing file counts as not protected, just like an empty one.
  EXPECT_FALSE(isProtectedDocument(drives, "D:\\FEHLT.TXT"));
}

}  // namespace
}  // namespace orv

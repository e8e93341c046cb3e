/*
 * Checks how DOS path strings are cut into drive, name, prefix, directory, stem and extension, and
 * how a directory and a name are joined again. Each row goes through all six cutting functions, so
 * it shows how the parts of one path relate.
 */
#include "platform/disk/dos_path.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(DosPath, Parts) {
  const struct {
    const char* path;
    const char* drive;
    const char* name;
    const char* prefix;
    const char* dir;
    const char* stem;
    const char* ext;
  } cases[] = {
      {"D:\\TEXTE\\BRIEF.ASC", "D:", "BRIEF.ASC", "D:\\TEXTE\\", "D:\\TEXTE", "D:\\TEXTE\\BRIEF", "ASC"},
      {"D:\\BRIEF", "D:", "BRIEF", "D:\\", "D:\\", "D:\\BRIEF", ""},
      {"D:\\A.DIR\\BRIEF", "D:", "BRIEF", "D:\\A.DIR\\", "D:\\A.DIR", "D:\\A.DIR\\BRIEF", ""},
      {"D:BRIEF.TXT", "D:", "BRIEF.TXT", "D:", "", "D:BRIEF", "TXT"},
      {"notes.markdown", "", "notes.markdown", "", "", "notes", "markdown"},
      {"D:\\X\\a.b.c", "D:", "a.b.c", "D:\\X\\", "D:\\X", "D:\\X\\a.b", "c"},
      {"D:\\TEXTE\\*.*", "D:", "*.*", "D:\\TEXTE\\", "D:\\TEXTE", "D:\\TEXTE\\*", "*"},
      {"D:\\TEXTE\\", "D:", "", "D:\\TEXTE\\", "D:\\TEXTE", "D:\\TEXTE\\", ""},
      {"\\TEXTE\\BRIEF", "", "BRIEF", "\\TEXTE\\", "\\TEXTE", "\\TEXTE\\BRIEF", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(dosDrive(c.path), c.drive);
    EXPECT_EQ(dosFileName(c.path), c.name);
    EXPECT_EQ(dosDirectoryPrefix(c.path), c.prefix);
    EXPECT_EQ(dosDirectoryOf(c.path), c.dir);
    // Only a dot in the file name counts, not the one in A.DIR.
    EXPECT_EQ(dosStem(c.path), c.stem);
    EXPECT_EQ(dosExtension(c.path), c.ext);
  }
  EXPECT_EQ(joinDosPath("D:\\TEXTE", "A.TXT"), "D:\\TEXTE\\A.TXT");
  EXPECT_EQ(joinDosPath("D:\\", "A.TXT"), "D:\\A.TXT");
  EXPECT_EQ(joinDosPath("D:", "A.TXT"), "D:\\A.TXT");
  EXPECT_EQ(withoutRootBackslash("D:\\"), "D:");
  EXPECT_EQ(withoutRootBackslash("D:\\TEXTE"), "D:\\TEXTE");
}

}  // namespace
}  // namespace orv

#include "platform/dos_path.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(DosPath, Parts) {
  const struct {
    const char* path;
    const char* name;
    const char* prefix;
    const char* dir;
    const char* stem;
    const char* ext;
  } cases[] = {
      {"D:\\TEXTE\\BRIEF.ASC", "BRIEF.ASC", "D:\\TEXTE\\", "D:\\TEXTE", "D:\\TEXTE\\BRIEF", "ASC"},
      {"D:\\BRIEF", "BRIEF", "D:\\", "D:\\", "D:\\BRIEF", ""},
      {"D:\\A.DIR\\BRIEF", "BRIEF", "D:\\A.DIR\\", "D:\\A.DIR", "D:\\A.DIR\\BRIEF", ""},
      {"D:BRIEF.TXT", "BRIEF.TXT", "D:", "", "D:BRIEF", "TXT"},
      {"notes.markdown", "notes.markdown", "", "", "notes", "markdown"},
      {"D:\\X\\a.b.c", "a.b.c", "D:\\X\\", "D:\\X", "D:\\X\\a.b", "c"},
      {"D:\\TEXTE\\*.*", "*.*", "D:\\TEXTE\\", "D:\\TEXTE", "D:\\TEXTE\\*", "*"},
      {"D:\\TEXTE\\", "", "D:\\TEXTE\\", "D:\\TEXTE", "D:\\TEXTE\\", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(dosFileName(c.path), c.name);
    EXPECT_EQ(dosDirectoryPrefix(c.path), c.prefix);
    EXPECT_EQ(dosDirectoryOf(c.path), c.dir);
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

#include "accessories/launcher_batch.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(LauncherBatch, EntriesThatLaunchNothing) {
  EXPECT_FALSE(parseProgramEntry(""));
  EXPECT_FALSE(parseProgramEntry("TOOLS&tool.exe"));  // no drive
  EXPECT_FALSE(parseProgramEntry("D:\\TOOLS&"));       // no command
  EXPECT_FALSE(parseProgramEntry("D:\\TOOLS"));
  const auto e = parseProgramEntry("D:\\TOOLS&tool.bat");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->directory, "D:\\TOOLS");
  EXPECT_EQ(e->command, "TOOL.BAT");
}

TEST(LauncherBatch, TheNineLines) {
  BatchRequest r{*parseProgramEntry("D:\\TOOLS&tool.bat"), "a;b $(x) |c", "C:\\ORVELL", "ORVELLED", "/F",
                 "C:\\TEXTE\\BRIEF.TXT"};
  EXPECT_EQ(batchFileText(r),
            "CLS\r\nD:\r\nCD \\TOOLS\r\ncall TOOL.BAT a;b $(x) |c\r\nC:\r\nCD \\ORVELL\r\n"
            "ORVELLED/F C:\\TEXTE\\BRIEF.TXT\r\nC:\r\nCD \\ORVELL\r\n");
  // A document without a name, no parameters, the editor in a root, a
  // program in the root of its drive.
  BatchRequest plain{*parseProgramEntry("E:\\&wp.exe"), "", "C:\\", "ORVELLED", "", ""};
  EXPECT_EQ(batchFileText(plain), "CLS\r\nE:\r\nCD \\\r\nWP.EXE \r\nC:\r\nCD \\\r\nORVELLED \r\nC:\r\nCD \\\r\n");
  // A password never reaches the file.
  BatchRequest pw = plain;
  pw.documentPath = "C:\\GEHEIM.TXT;sesam";
  EXPECT_EQ(batchFileText(pw)->find("sesam"), std::string::npos);
}

// A host name may hold any code but the slash; one with a line feed would
// put a command of its own into the file.
TEST(LauncherBatch, NoControlCodeOfANameReachesTheFile) {
  const BatchRequest plain{*parseProgramEntry("E:\\&wp.exe"), "", "C:\\", "ORVELLED", "", "C:\\A.TXT"};
  const struct {
    std::string BatchRequest::*field;
    const char* value;
  } cases[] = {
      {&BatchRequest::documentPath, "C:\\a\ntouch PWNED\nb.txt"},
      {&BatchRequest::documentPath, "C:\\a\rb.txt"},
      {&BatchRequest::documentPath, "C:\\tab\there.txt"},
      {&BatchRequest::documentPath, "C:\\esc\x1b[2J.txt"},
      {&BatchRequest::programDir, "C:\\OR\nVELL"},
      {&BatchRequest::option, "/F\n"},
  };
  for (const auto& c : cases) {
    BatchRequest r = plain;
    r.*c.field = c.value;
    EXPECT_FALSE(batchFileText(r)) << c.value;
  }
  EXPECT_TRUE(batchFileText(plain));
}

TEST(LauncherBatch, ParametersTakeOnlyPrintableCodes) {
  for (int c : {10, 13, 0, 27, 9, 127}) EXPECT_FALSE(isParameterCode(static_cast<unsigned char>(c))) << c;
  for (int c : {32, 97, 0x84, 21, 0xE1}) EXPECT_TRUE(isParameterCode(static_cast<unsigned char>(c))) << c;
}

}  // namespace
}  // namespace orv

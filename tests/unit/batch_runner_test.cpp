#include "runner/batch_runner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/string_helpers.h"
#include "scratch_fs.h"

namespace orv {
namespace {

using testing_fs::readBytes;
using testing_fs::ScratchDir;
using testing_fs::writeBytes;
namespace fs = std::filesystem;

// The interpreter line and the execute bits let the file be started directly, whatever its name
// ends in.
void writeProgram(const std::string& path, const std::string& body) {
  writeBytes(path, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
}

std::string batch(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// Drive D: is the scratch directory; the program directory is D:\PROG with
// a stand-in editor that logs its arguments and working directory and, on
// its first runs, leaves the next batch file as the launcher would.
struct RunnerFixture : ::testing::Test {
  // Must stay the first member: root, prog, editor and drives are initialised from it, in the
  // order of declaration.
  ScratchDir dir{"runner"};
  std::string root = dir.path();
  std::string prog = root + "/PROG";
  std::string editor = root + "/bin/orvelled";
  DriveTable drives{"D=" + dir.path()};
  std::vector<std::string> said;
  int keys = 0;
  int clears = 0;

  void SetUp() override {
    // With an empty root the paths below would start at the real file system's root.
    ASSERT_FALSE(root.empty());
    fs::create_directories(prog);
    fs::create_directories(root + "/bin");
    fs::create_directories(root + "/tools");
    ASSERT_EQ(drives.selectDrive('D'), 0);
    // Appends two lines per start, the working directory and then the arguments, so the log also
    // shows how often the editor ran.
    writeProgram(editor, "pwd >> \"" + root + "/editor.log\"\necho \"$@\" >> \"" + root + "/editor.log\"\n");
  }
  // Builds a new runner per call. Its callbacks write into the fixture, so messages and counts add
  // up over several runners.
  BatchRunner runner() {
    return BatchRunner(drives, {prog, editor, root + "/bin"},
                       {[this](const std::string& t) { said.push_back(t); }, [this] { ++keys; }, [this] { ++clears; }});
  }
  // The lines around one command: clear the screen, change to \tools, run it, go back to \PROG and
  // start the editor on the document.
  std::vector<std::string> launch(const std::string& command) {
    return {"CLS", "D:", "CD \\tools", command, "D:", "CD \\PROG", "ORVELLED /F D:\\BRIEF.TXT", "D:", "CD \\PROG"};
  }
};

TEST_F(RunnerFixture, ArgumentsReachTheProgramLiterallyAndTheEditorStartsAgain) {
  writeProgram(root + "/tools/args", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + root + "/args.out\"\n");
  // A shell would act on ; and $( ) and |. The script prints one argument per line, so three
  // unchanged lines show that none of them was interpreted.
  writeBytes(prog + "/orvepr1.bat", batch(launch("ARGS a;b $(x) |c")));
  EXPECT_EQ(runner().runPending(), 0);
  EXPECT_EQ(readBytes(root + "/args.out"), "a;b\n$(x)\n|c\n");
  // The first line is the editor's working directory, which shows that CD \PROG took effect before
  // the start.
  EXPECT_EQ(readBytes(root + "/editor.log"), prog + "\n/F D:\\BRIEF.TXT\n");
  EXPECT_FALSE(fs::exists(prog + "/orvepr1.bat"));
  EXPECT_EQ(clears, 1);
  EXPECT_TRUE(said.empty());
}

TEST_F(RunnerFixture, CallRunsABatchNamedInAnyCase) {
  // Stored as Tool.bat but called as TOOL.BAT, so the name has to be matched without regard to
  // case on a case-sensitive file system.
  writeProgram(root + "/tools/Tool.bat", "echo \"$1\" > \"" + root + "/tool.out\"\n");
  writeBytes(prog + "/orvepr1.bat", batch(launch("call TOOL.BAT eins")));
  runner().runPending();
  EXPECT_EQ(readBytes(root + "/tool.out"), "eins\n");
}

// The launcher writes its entries in capitals; the host's programs on PATH
// have small letters, and PATH itself goes by exact names.
TEST_F(RunnerFixture, ACapitalNameReachesItsProgramOnPath) {
  writeProgram(root + "/bin/zeige", "echo \"$1\" > \"" + root + "/zeige.out\"\n");
  writeProgram(root + "/bin/Gemischt", "echo x > \"" + root + "/gemischt.out\"\n");
  writeBytes(prog + "/orvepr1.bat", batch(launch("ZEIGE.EXE eins")));
  runner().runPending();
  EXPECT_EQ(readBytes(root + "/zeige.out"), "eins\n");
  EXPECT_TRUE(said.empty());
  writeBytes(prog + "/orvepr1.bat", batch(launch("GEMISCHT")));
  runner().runPending();
  EXPECT_FALSE(fs::exists(root + "/gemischt.out"));
  EXPECT_EQ(said.size(), 1u);
}

TEST_F(RunnerFixture, AMissingProgramIsReportedAndTheEditorStartsAnyway) {
  writeBytes(prog + "/orvepr1.bat", batch(launch("NOSUCH.EXE x")));
  runner().runPending();
  // The message asks for the key it waits for.
  EXPECT_EQ(said, std::vector<std::string>{std::string(kCommandNotFound) + ": NOSUCH.EXE   -- Taste dr\xC3\xBC" "cken --"});
  EXPECT_EQ(keys, 1);
  EXPECT_EQ(readBytes(root + "/editor.log"), prog + "\n/F D:\\BRIEF.TXT\n");
}

TEST_F(RunnerFixture, BatchFilesAlternateUntilTheEditorLeavesNone) {
  // The editor writes orvepr2.bat while orvepr1.bat exists and orvepr1.bat
  // otherwise, as the launcher does; after three runs it ends plainly.
  writeProgram(editor,
               "cd \"" + prog + "\"\n"
               "n=$(cat count 2>/dev/null || echo 0); n=$((n+1)); echo $n > count\n"
               "if [ -f orvepr1.bat ]; then next=orvepr2.bat; else next=orvepr1.bat; fi\n"
               "echo \"$n $next\" >> \"" + root + "/editor.log\"\n"
               "[ $n -lt 3 ] && printf 'ORVELLED /M\\r\\n' > $next\n"
               "exit 7\n");
  writeBytes(prog + "/orvepr1.bat", batch({"ORVELLED /M"}));
  // 7 is the exit status of the editor's last run, handed on by runPending.
  EXPECT_EQ(runner().runPending(), 7);
  // Run 1 finds orvepr1.bat still there and picks orvepr2.bat; run 2 finds it gone and picks
  // orvepr1.bat. Run 3 logs a name but writes no file, as 3 is not below 3, and the chain ends.
  EXPECT_EQ(readBytes(root + "/editor.log"), "1 orvepr2.bat\n2 orvepr1.bat\n3 orvepr2.bat\n");
  EXPECT_FALSE(fs::exists(prog + "/orvepr1.bat"));
  EXPECT_FALSE(fs::exists(prog + "/orvepr2.bat"));
}

TEST_F(RunnerFixture, LeftoversGoBeforeTheFirstStart) {
  writeBytes(prog + "/orvepr1.bat", batch({"ORVELLED"}));
  writeBytes(prog + "/ORVEPR2.BAT", batch({"ORVELLED"}));
  writeBytes(prog + "/orvepr3.bat", "x");
  writeBytes(prog + "/BRIEF.TXT", "x");
  // The two alternating names go in either case; a similar name such as orvepr3.bat and the user's
  // document stay.
  runner().removeLeftovers();
  EXPECT_FALSE(fs::exists(prog + "/orvepr1.bat"));
  EXPECT_FALSE(fs::exists(prog + "/ORVEPR2.BAT"));
  EXPECT_TRUE(fs::exists(prog + "/orvepr3.bat"));
  EXPECT_TRUE(fs::exists(prog + "/BRIEF.TXT"));
  // With no batch file waiting the result is 0 and the editor is not started, hence no log.
  EXPECT_EQ(runner().runPending(), 0);
  EXPECT_FALSE(fs::exists(root + "/editor.log"));
}

// A document whose host name holds line feeds would split the editor's
// line into commands of their own; such a file is refused whole, and what
// it holds is never run.
TEST_F(RunnerFixture, LinesTheLauncherNeverWritesRefuseTheWholeFile) {
  writeProgram(root + "/bin/touch", "echo ran >> \"" + root + "/PWNED\"\n");
  writeProgram(root + "/tools/args", "echo ran >> \"" + root + "/args.out\"\n");
  const std::vector<std::vector<std::string>> files = {
      {"CLS", "D:", "CD \\tools", "ARGS", "D:", "CD \\PROG", "ORVELLED D:\\a", "touch PWNED", "b.txt", "D:",
       "CD \\PROG"},
      {"CLS", "D:", "CD \\tools", "ARGS", "touch PWNED", "D:", "CD \\PROG", "ORVELLED D:\\A.TXT"},
      {"CLS", "ARGS eins\x1b]0;x\x07", "ORVELLED"},
  };
  for (const auto& lines : files) {
    said.clear();
    writeBytes(prog + "/orvepr1.bat", batch(lines));
    EXPECT_EQ(runner().runPending(), 0);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("nicht schreibt"), std::string::npos) << said[0];
    EXPECT_FALSE(fs::exists(prog + "/orvepr1.bat"));
  }
  EXPECT_FALSE(fs::exists(root + "/PWNED"));
  EXPECT_FALSE(fs::exists(root + "/args.out"));
  EXPECT_FALSE(fs::exists(root + "/editor.log"));
}

TEST_F(RunnerFixture, BadDrivesAndDirectoriesAreReported) {
  // Lines can be given directly, without a file. Each of the two failures brings one message and
  // one key wait, and the current directory stays as it was.
  runner().carryOut({"Q:", "CD \\NICHTDA"});
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(keys, 2);
  EXPECT_EQ(drives.currentDirectory(), "D:\\");
}

// The launcher writes the option right behind the program's name and the
// document's path as it is; the editor gets them as its own arguments, the
// path whole and in the terminal's UTF-8.
TEST_F(RunnerFixture, TheEditorLineKeepsTheOptionAndAPathWithBlanksAndUmlauts) {
  // Brackets around each argument show where it begins and ends, so a path cut at its blanks would
  // appear as several pairs.
  writeProgram(editor, "for a in \"$@\"; do printf '[%s]' \"$a\"; done >> \"" + root + "/editor.log\"\necho >> \"" +
                           root + "/editor.log\"\n");
  writeBytes(prog + "/orvepr1.bat", batch({"ORVELLED/M D:\\MEIN BRIEF \x84.TXT", "ORVELLED ", "ORVELLED/F "}));
  runner().runPending();
  // One line per start: the CP437 byte 84 arrives as C3 A4, and the start without arguments leaves
  // an empty line.
  EXPECT_EQ(readBytes(root + "/editor.log"), "[/M][D:\\MEIN BRIEF \xC3\xA4.TXT]\n\n[/F]\n");
  EXPECT_TRUE(said.empty());
}

// Blanks before the path and at the end of the line go, those inside the path stay: "/F  D:\A
// B.TXT  " gives "/F" and "D:\A  B.TXT".
TEST(BatchWords, EditorArguments) {
  const struct {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"ORVELLED C:\\TEXTE\\BRIEF.TXT", {"C:\\TEXTE\\BRIEF.TXT"}},
      {"ORVELLED/M C:\\TEXTE\\MEIN BRIEF.TXT", {"/M", "C:\\TEXTE\\MEIN BRIEF.TXT"}},
      {"ORVELLED /F  D:\\A  B.TXT  ", {"/F", "D:\\A  B.TXT"}},
      {"ORVELLED ", {}},
      {"ORVELLED/F ", {"/F"}},
  };
  for (const auto& c : cases) EXPECT_EQ(editorArguments(c.line), c.args) << c.line;
}

// A run of blanks separates like a single one and yields no empty words, so a line of blanks gives
// an empty list.
TEST(BatchWords, SplitAtBlanks) {
  EXPECT_EQ(splitAtBlanks("  TOOL  a;b   $(x) "), (std::vector<std::string>{"TOOL", "a;b", "$(x)"}));
  EXPECT_TRUE(splitAtBlanks("   ").empty());
}

}  // namespace
}  // namespace orv

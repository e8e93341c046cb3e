#include "print/print_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/machine/keys.h"
#include "ui/key_wait.h"
#include "editor_fixture.h"
#include "platform/machine/key_notation.h"
#include "scratch_fs.h"
#include "ui/runtime_errors.h"

namespace orv {
namespace {

using testing_fs::readBytes;
using testing_fs::writeBytes;


class PrintRunTest : public testing_editor::EditorTest<> {
 protected:
  void SetUp() override {
    // With an empty path, the target and the fake lp would land in the root directory, so the test
    // stops here.
    ASSERT_FALSE(dir.path().empty());
    s.configRead = false;
    s.layout.rightMargin = 78;  // the frame after an error box stays clear of its text
    plainRuler();
    mainScreenColours(7);
    s.doc.name = "BRIEF.TXT";
    // The scratch directory comes first, so that a fake lp in it is found before one of the host.
    machine.setenv("PATH", dir.path() + ":/usr/bin:/bin");
    target = dir.path() + "/drucker.prn";
    machine.setenv("ORVELLED_LPT1", target);
    s.layout.paperType = 2;
    s.layout.topMargin = 0;
    s.layout.linesPerPage = 60;
  }
  void script(const std::string& keys) { backend.setScript(parseKeyScript(keys)); }
  void lines(int n) {
    testing_editor::Lines v;
    for (int i = 1; i <= n; ++i) v.push_back("L" + std::to_string(i));
    setText(v);
  }
  // The body becomes a shell script named lp; it needs the execute bits to be started as a
  // command.
  void fakeSpooler(const std::string& body) {
    const std::string lp = dir.path() + "/lp";
    writeBytes(lp, "#!/bin/sh\n" + body);
    ::chmod(lp.c_str(), 0755);
  }
  std::string screenRow(int row) { return machine.screen.rowText(row); }

  testing_fs::ScratchDir dir{"print"};
  std::string target;
};

TEST_F(PrintRunTest, PagesIntoAFileTarget) {
  struct Case {
    const char* what;
    int count, first, last, linesPerPage, topMargin, leftMargin;
    std::string bytes;
  } cases[] = {
      {"two pages", 5, 1, 5, 3, 2, 0,
       "\r\n\r\nL1\r\nL2\r\nL3\r\n\f\r\n\r\nL4\r\nL5\r\n\f"},
      {"the last line fills its page: no form feed inside the run, the final one after the next top margin", 6,
       1, 6, 3, 1, 0, "\r\nL1\r\nL2\r\nL3\r\n\f\r\nL4\r\nL5\r\nL6\r\n\r\n\f"},
      {"no page length: no breaks", 4, 1, 4, 0, 1, 0, "\r\nL1\r\nL2\r\nL3\r\nL4\r\n\f"},
      {"left margin as blanks; a block counts its own pages", 6, 2, 4, 2, 0, 3,
       "   L2\r\n   L3\r\n\f   L4\r\n\f"},
      {"a block beyond the end is cut at the last line", 3, 3, 9, 5, 0, 0, "L3\r\n\f"},
  };
  for (const Case& c : cases) {
    ::unlink(target.c_str());
    lines(c.count);
    s.layout.linesPerPage = c.linesPerPage;
    s.layout.topMargin = c.topMargin;
    s.layout.leftMargin = c.leftMargin;
    script("");
    printLines(s, c.first, c.last);
    EXPECT_EQ(readBytes(target), c.bytes) << c.what;
  }
}

TEST_F(PrintRunTest, FileTargetIsAppendedToWithTheExactBytes) {
  writeBytes(target, "alt\r\n");
  setText({"Gr\x81\xE1" "e \x15 3", ""});
  script("");
  printLines(s, 1, 2);
  EXPECT_EQ(readBytes(target), "alt\r\nGr\x81\xE1" "e \x15 3\r\n\r\n\f");
  EXPECT_EQ(backend.beeps, 0);  // no error box
}

TEST_F(PrintRunTest, SingleSheetsPauseAfterEveryPageButTheLast) {
  s.layout.paperType = 1;
  s.layout.linesPerPage = 2;
  s.colours.colorKeyName = 15;
  s.colours.colorFrame = 3;
  for (int count : {5, 4, 2, 1}) {
    ::unlink(target.c_str());
    lines(count);
    // A pause comes between pages, not after the last: at 2 lines per page, 5 lines give 2 pauses,
    // 4 give 1, and 2 or 1 give none.
    const int pauses = (count - 1) / 2;
    // One key per expected pause, then a key the run must leave alone.
    std::string keys;
    for (int i = 0; i < pauses; ++i) keys += "Leer ";
    script(keys + "x");
    printLines(s, 1, count);
    EXPECT_EQ(waitForKey(s), "x") << count << " lines";
    // Each line is four bytes, such as L1 and its CR LF, and each page ends with a form feed: 5
    // lines make 20 + 2 + 1 = 23 bytes.
    EXPECT_EQ(readBytes(target).size(), static_cast<size_t>(count * 4 + pauses + 1)) << count;
  }
  // While the pause waits, the finished page is already at the printer.
  ::unlink(target.c_str());
  lines(3);
  script("");
  // The script has no key for the pause, so the wait throws and leaves file and screen as they are
  // during the pause.
  EXPECT_THROW(printLines(s, 1, 3), ScriptFinished);
  EXPECT_EQ(readBytes(target), "L1\r\nL2\r\n\f");
  EXPECT_EQ(screenRow(20).substr(5, 47), " Pause zum Papierwechseln  -- Taste Dr\x81" "cken -- ");
  EXPECT_EQ(screenRow(19).substr(5, 9), " Hinweis ");
  EXPECT_EQ(machine.screen.attrAt(20, 6), makeAttr(15, 3));
  EXPECT_FALSE(machine.screen.cursor.visible);
}

TEST_F(PrintRunTest, PauseShowsPleaseWaitAfterTheKey) {
  s.layout.paperType = 1;
  s.layout.linesPerPage = 2;
  lines(3);
  script("Leer");
  printLines(s, 1, 3);
  // The blanks belong to the check: the shorter text has to cover the pause text it replaces.
  EXPECT_EQ(screenRow(20).substr(5, 46), " Bitte warten ...                             ");
  EXPECT_EQ(readBytes(target), "L1\r\nL2\r\n\fL3\r\n\f");
}

TEST_F(PrintRunTest, CommandTargetGetsTheBytesOnItsInput) {
  const std::string out = dir.path() + "/aus gabe.txt";
  machine.setenv("ORVELLED_LPT3", "|tee \"" + out + "\"");
  s.layout.printerPort = "LPT3:";
  setText({"eins", "zw\x84i"});
  script("");
  printLines(s, 1, 2);
  EXPECT_EQ(readBytes(out), "eins\r\nzw\x84i\r\n\f");
  EXPECT_EQ(backend.beeps, 0);  // no error box
}

TEST_F(PrintRunTest, DefaultLpt1IsOneSpoolerJobInUtf8) {
  machine.setenv("ORVELLED_LPT1", "");
  fakeSpooler("printf '%s|' \"$@\" > '" + dir.path() + "/args'\ncat > '" + dir.path() + "/job'\n");
  setText({"Gr\x81\xE1" "e \x15", "x"});
  s.layout.linesPerPage = 1;
  script("");
  printLines(s, 1, 2);
  EXPECT_EQ(readBytes(dir.path() + "/args"), "-s|-t|BRIEF.TXT|");
  EXPECT_EQ(readBytes(dir.path() + "/job"), "Grüße §\r\n\fx\r\n\f");
  EXPECT_EQ(backend.beeps, 0);  // no error box
}

// A UTF-8 document prints its characters: as they are to the spooler, and
// to a CP437 target with their CP437 codes, quotation marks and dashes in
// their ASCII forms, one byte each so that the columns stay.
TEST_F(PrintRunTest, AUtf8DocumentPrintsItsCharacters) {
  CharSet& cs = s.text.charset();
  cs.useUnicode();
  std::string line;
  for (char32_t ch : std::u32string(U"„Grüße“ – 5 € ─ω"))
    line += static_cast<char>(*cs.codeFor(ch));
  setText({line});
  s.layout.linesPerPage = 0;
  script("");
  printLines(s, 1, 1);
  EXPECT_EQ(readBytes(target), "\"Gr\x81\xE1" "e\" - 5 ? \xC4?\r\n\f");
  machine.setenv("ORVELLED_LPT1", "");
  fakeSpooler("cat > '" + dir.path() + "/job'\n");
  printLines(s, 1, 1);
  EXPECT_EQ(readBytes(dir.path() + "/job"), "„Grüße“ – 5 € ─ω\r\n\f");
  EXPECT_EQ(backend.beeps, 0);
}

// A text kept as bytes (more characters than a code page holds) keeps its
// UTF-8 sequences: each goes to the spooler as the character it is, and a
// lone byte as its CP437 character, not a sequence read byte by byte.
TEST_F(PrintRunTest, ATextKeptAsBytesPrintsItsSequencesAsCharacters) {
  setText({"\xE6\xBC\xA2 \x81\x15 \xE2\x82\xAC"});
  s.text.setUtf8Sequences(true);
  s.layout.linesPerPage = 0;
  script("");
  printLines(s, 1, 1);
  EXPECT_EQ(readBytes(target), "? \x81\x15 ?\r\n\f");
  machine.setenv("ORVELLED_LPT1", "");
  fakeSpooler("cat > '" + dir.path() + "/job'\n");
  printLines(s, 1, 1);
  EXPECT_EQ(readBytes(dir.path() + "/job"), "漢 ü§ €\r\n\f");
}

struct FailureCase {
  const char* what;
  const char* port;
  std::string lpt;      // ORVELLED_LPTn of that port; "-" leaves it unset
  const char* spooler;  // body of a fake lp, nullptr for none
  // Expected run-time error: 68 when the target cannot be opened or started, 71 when the command
  // starts but ends badly, 27 when the device takes no more data.
  int number;
};

TEST_F(PrintRunTest, FailingTargetsShowThePrinterMessageAndChangeNothing) {
  const FailureCase cases[] = {
      {"LPT2 without a setting", "LPT2:", "-", nullptr, 68},
      {"LPT1 without a setting and without lp", "LPT1:", "-", nullptr, 68},
      {"lp exits with an error", "LPT1:", "-", "cat > /dev/null\nexit 1\n", 71},
      {"lp killed by a signal", "LPT1:", "-", "kill -9 $$\n", 71},
      {"a command that does not exist", "LPT1:", "|gibt-es-nicht-9q", nullptr, 68},
      {"a command that fails", "LPT1:", "|false", nullptr, 71},
      {"an empty command", "LPT1:", "|", nullptr, 68},
      {"a directory that does not exist", "LPT1:", "/gibt/es/nicht/drucker.prn", nullptr, 68},
      {"a device that is full (paper out)", "LPT1:", "/dev/full", nullptr, 27},
  };
  setText({"eins", "zwei"});
  s.text.setModified(false);
  for (const FailureCase& c : cases) {
    ::unlink((dir.path() + "/lp").c_str());
    if (c.spooler) fakeSpooler(c.spooler);
    // Where the port would fall back on lp, the host's own lp must not
    // stand in for the missing one.
    machine.setenv("PATH", c.spooler || c.lpt != "-" ? dir.path() + ":/usr/bin:/bin" : dir.path());
    s.layout.printerPort = c.port;
    const std::string var = std::string("ORVELLED_LPT") + c.port[3];
    machine.setenv(var, c.lpt == "-" ? "" : c.lpt);
    script("Leer x");
    printLines(s, 1, 2);
    EXPECT_EQ(waitForKey(s), "x") << c.what << ": one message, one key";
    const std::string message = runtimeErrorMessage(c.number);
    EXPECT_EQ(screenRow(18).substr(5, message.size()), message) << c.what;
    EXPECT_EQ(text(), (testing_editor::Lines{"eins", "zwei"})) << c.what;
    EXPECT_FALSE(s.text.modified()) << c.what;
    machine.setenv(var, "");
  }
}

TEST_F(PrintRunTest, ThePrintCommandMarksTheDocumentOnlyForChangedSettings) {
  setText({"eins", "zwei"});
  s.config.keyHelp = extendedKey(59);
  struct Case {
    const char* keys;
    bool modified;
    const char* printed;  // nullptr: the port fails (LPT2 has no target)
  } cases[] = {
      {"N", false, "eins\r\nzwei\r\n\f"},
      {"Esc", false, ""},
      {"J Enter Enter Enter Enter N", false, "eins\r\nzwei\r\n\f"},  // every value kept
      {"J Enter Enter Entf \"1\" Enter Enter Esc", true, ""},
      {"J \"2\" Enter Enter Enter Enter N Leer", true, nullptr},        // changed, then failed
      {"J Enter Esc", false, ""},
  };
  for (const Case& c : cases) {
    ::unlink(target.c_str());
    s.layout.printerPort = "LPT1:";
    s.layout.linesPerPage = 60;
    s.text.setModified(false);
    script(c.keys);
    printRange(s, 1, 2);
    EXPECT_EQ(s.text.modified(), c.modified) << c.keys;
    EXPECT_EQ(readBytes(target), c.printed ? c.printed : "") << c.keys;
    EXPECT_EQ(text(), (testing_editor::Lines{"eins", "zwei"})) << c.keys;
  }
}

TEST_F(PrintRunTest, AFileTargetOnAFullDiskIsDiskFullNotPaperOut) {
  testing_fs::SmallFs fs("64k");
  if (!fs.mounted()) GTEST_SKIP() << "needs root for a small tmpfs";
  fs.fill();
  machine.setenv("ORVELLED_LPT1", fs.dir() + "/drucker.prn");
  testing_editor::Lines v(200, std::string(60, 'x'));
  setText(v, 300);
  s.layout.linesPerPage = 0;
  script("Leer x");
  printLines(s, 1, 200);
  EXPECT_EQ(waitForKey(s), "x");
  const std::string message = runtimeErrorMessage(kPrinterDiskFull);
  EXPECT_EQ(screenRow(18).substr(5, message.size()), message);
}

TEST_F(PrintRunTest, ATargetThatTakesNothingTimesOut) {
  // The command never reads; the pipe fills and the run gives up instead of
  // hanging the editor.
  machine.setenv("ORVELLED_LPT1", "|sleep 30");
  // 3000 lines of 62 bytes are 186000 bytes, more than a pipe usually holds (64 KiB on Linux), so
  // the writing has to stall.
  testing_editor::Lines v(3000, std::string(60, 'x'));
  setText(v, 4000);
  s.layout.linesPerPage = 0;
  PrinterOptions quick;
  quick.timeoutMs = 200;
  script("Leer");
  printLines(s, 1, 3000, quick);
  const std::string message = runtimeErrorMessage(kPrinterNotReady);
  EXPECT_EQ(screenRow(18).substr(5, message.size()), message);
}

TEST_F(PrintRunTest, ACommandThatStopsReadingIsAFailure) {
  // head takes one line and ends; the rest of the run hits a closed pipe,
  // which must be a message and not the end of the editor.
  machine.setenv("ORVELLED_LPT1", "|head -c 1");
  // The text must be larger than the pipe; a short one could fit into it whole before head ends,
  // and no write would fail.
  testing_editor::Lines v(3000, std::string(60, 'x'));
  setText(v, 4000);
  s.layout.linesPerPage = 0;
  script("Leer x");
  printLines(s, 1, 3000);
  EXPECT_EQ(waitForKey(s), "x");
  const std::string message = runtimeErrorMessage(kPrinterNotReady);
  EXPECT_EQ(screenRow(18).substr(5, message.size()), message);
}

// Blanks separate words and quotes hold them together. Quoted and plain parts that touch form one
// word, so 'c d'x gives "c dx", and an empty pair of quotes still counts as an argument.
TEST(SplitCommand, BlanksAndQuotes) {
  struct Case {
    const char* in;
    std::vector<std::string> out;
  } cases[] = {
      {"lpr -P kueche", {"lpr", "-P", "kueche"}},
      {"  tee   \"a b\" 'c d'x  ", {"tee", "a b", "c dx"}},
      {"a \"\" b", {"a", "", "b"}},
      {"", {}},
      {"echo $HOME;rm", {"echo", "$HOME;rm"}},  // no shell: taken as they stand
  };
  for (const Case& c : cases) EXPECT_EQ(splitCommand(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace orv

/*
 * Runs tables of inputs and wanted results through the functions that split a command tail, tell a
 * host path from an option, pick between help and version, and name the video adapter and monitor.
 * Each row goes straight to the function under test and leaves nothing behind, so rows can be
 * added or moved freely. A wrong result in the first three tests prints its input, while the
 * detection rows show only the two names compared.
 */
#include <gtest/gtest.h>

#include "app/command_options.h"
#include "app/program_flow.h"

namespace orv {
namespace {

// A lone word is sorted by its slash. Of two words the one with the slash is the option in either
// position; if neither has one, the first takes the option's place. Outer blanks drop out and
// upper or lower case stays as typed.
TEST(CommandLine, OptionAndFileInEitherOrder) {
  struct Case {
    std::string tail, option, file;
  } cases[] = {
      {"", "", ""},
      {"   ", "", ""},
      {"BRIEF.TXT", "", "BRIEF.TXT"},
      {"/M", "/M", ""},
      {"BRIEF.TXT /M", "/M", "BRIEF.TXT"},
      {"/M BRIEF.TXT", "/M", "BRIEF.TXT"},
      {"  /f   brief.txt  ", "/f", "brief.txt"},
      {"/X", "/X", ""},
      {"/MONO", "/MONO", ""},
      {"BRIEF.TXT /MONO", "/MONO", "BRIEF.TXT"},
      {"A.TXT B.TXT", "A.TXT", "B.TXT"},  // not an option: shows the usage text
  };
  for (const Case& c : cases) {
    CommandLine cl = splitCommandLine(c.tail);
    EXPECT_EQ(cl.option, c.option) << "'" << c.tail << "'";
    EXPECT_EQ(cl.fileName, c.file) << "'" << c.tail << "'";
  }
}

TEST(CommandLine, HostPathsAreNotOptions) {
  struct Case {
    const char* word;
    // Handed in as a plain flag, so no file has to exist: /notiz.txt gives both answers depending
    // on it alone.
    bool namesHostFile;  // the word names an existing host file
    bool hostPath;
  } cases[] = {
      {"/home/anna/brief.txt", false, true},
      {"./brief.txt", false, true},
      {"../texte/brief.txt", false, true},
      {"/M", false, false},
      {"/M", true, false},  // two characters are an option, whatever exists
      {"/MONO", false, false},
      {"/notiz.txt", true, true},  // a file right under the root
      {"/notiz.txt", false, false},
      {"BRIEF.TXT", true, false},
      {"C:\\TEXTE\\BRIEF.TXT", false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(looksLikeHostPath(c.word, c.namesHostFile), c.hostPath) << c.word << " " << c.namesHostFile;
}

TEST(CommandLine, HelpOrVersionWhicheverComesFirst) {
  struct Case {
    std::vector<std::string> args;
    InfoRequest want;
  } cases[] = {
      {{}, InfoRequest::None},
      {{"--help"}, InfoRequest::Help},
      {{"/M", "BRIEF.TXT", "--version"}, InfoRequest::Version},
      {{"--version", "--help"}, InfoRequest::Version},
      {{"--hilfe", "-h", "./--help"}, InfoRequest::None},  // no abbreviations, a path is a file
  };
  for (const Case& c : cases) EXPECT_EQ(infoRequest(c.args), c.want) << testing::PrintToString(c.args);
}

// The port outranks the height: 14 means EGA at 0x3D4 but not at 0x3B4. With port 0 the adapter
// stays empty, yet the monitor text still carries the switch value, 3.
TEST(Detection, AdapterAndMonitorFromBiosFacts) {
  struct Case {
    uint16_t port, height;
    uint8_t sw;
    const char* adapter;
    const char* monitor;
  } cases[] = {
      {0x3B4, 14, 0, "-HGA/MDA", "S/W-Hercules-Monochrom-Monitor"},
      {0x3D4, 16, 0, "VGA/MCGA", "F-VGA - Monitor"},
      {0x3D4, 14, 0, "EGA", "S/W-Typ 0"},
      {0x3D4, 8, 0xF8, "-CGA", "F-CGA - Farbmonitor"},
      {0x3D4, 12, 0, "unbekannt", "S/W-Typ 0"},
      {0x3D4, 16, 9, "VGA/MCGA", "F-Mutisysnc Monitor"},
      {0x3D4, 14, 0xF9, "EGA", "F-EGA - Farbmonitor"},
      {0x000, 16, 3, "", "S/W-Typ 3"},
  };
  for (const Case& c : cases) {
    BiosFacts b;
    b.crtcPort = c.port;
    b.charHeight = c.height;
    b.switchSettings = c.sw;
    EXPECT_EQ(detectVideoAdapter(b), c.adapter);
    EXPECT_EQ(detectMonitor(b), c.monitor);
  }
}

}  // namespace
}  // namespace orv

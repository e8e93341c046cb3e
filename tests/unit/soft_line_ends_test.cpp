// A host file's line longer than the text width is shown as several lines
// whose ends are soft: the file gets the one line back. Edits through the
// whole editor (keys on the headless machine, F2 to save) against the
// bytes the file must then hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/program_flow.h"
#include "core/editor_state.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/key_notation.h"
#include "platform/machine/machine.h"
#include "scratch_fs.h"

namespace fs = std::filesystem;

namespace orv {
namespace {

using testing_fs::readBytes;
using testing_fs::writeBytes;

// Takes the text's lines and soft ends when the keys run out, before the
// editor is gone.
class Probe : public HeadlessBackend {
 public:
  InputEvent poll(int timeoutMs) override {
    try {
      return HeadlessBackend::poll(timeoutMs);
    } catch (const ScriptFinished&) {
      if (live && lines.empty()) {
        for (int32_t n = 1; n <= live->text.lineCount(); ++n) lines.push_back(live->text.lineCopy(n));
        soft = live->text.softEnds();
        rightMargin = live->layout.rightMargin;
      }
      throw;
    }
  }
  EditorState* live = nullptr;
  std::vector<std::string> lines;
  std::vector<int32_t> soft;
  int rightMargin = 0;
};

class SoftLineEndsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(prog_.path().empty());
    fs::copy_file(fs::path(ORV_SOURCE_DIR) / "data" / "ORVELLED.CFG", fs::path(prog_.path()) / "ORVELLED.CFG");
  }

  // Loads name (holding bytes) from the command line, runs the keys and
  // gives the file as it is afterwards; the lines shown at the end in
  // lines, their soft ends in soft.
  std::string run(const std::string& name, const std::string& bytes, const std::string& script) {
    const std::string path = prog_.path() + "/" + name;
    writeBytes(path, bytes);
    Probe backend;
    backend.setScript(parseKeyScript(script));
    MachineSetup setup;
    setup.environment["ORVELLED_DRIVES"] = "D=" + prog_.path();
    setup.environment["ORVELLED_MEM"] = "64M";
    setup.arguments = {name};
    setup.commandTail = name;
    setup.hostCwd = prog_.path();
    Machine machine(backend, setup);
    RunHooks hooks;
    hooks.afterStartup = [&](EditorState& s) { backend.live = &s; };
    try {
      runEditor(machine, hooks);
    } catch (const ScriptFinished&) {
    }
    lines = backend.lines;
    soft = backend.soft;
    rightMargin = backend.rightMargin;
    std::string out = readBytes(path);
    fs::remove(path);
    fs::remove(path + ".bak");
    return out;
  }

  std::vector<std::string> lines;
  std::vector<int32_t> soft;
  int rightMargin = 0;
  testing_fs::ScratchDir prog_{"soft"};
};

// Words of ten characters with their blank: the shipped width of 78 breaks
// the line behind every seventh, in pieces of 70, so typing a character
// into one wraps nothing.
std::string words(int count) {
  std::string out;
  for (int k = 1; k <= count; ++k) {
    char w[16];
    std::snprintf(w, sizeof w, "wort%05d", k);
    out += w;
    if (k < count) out += ' ';
  }
  return out;
}

TEST_F(SoftLineEndsTest, TheLongLineIsShownInPiecesThatEndSoftly) {
  const std::string l = words(30);  // 299 characters: pieces of 70, 70, 70, 70, 19
  EXPECT_EQ(run("zeile.txt", "eins\n" + l + "\nkurz\n", ""), "eins\n" + l + "\nkurz\n");
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[1], l.substr(0, 70));
  EXPECT_EQ(lines[5], l.substr(280));
  EXPECT_EQ(soft, (std::vector<int32_t>{2, 3, 4, 5}));
  // The width the line was broken at stays the text's.
  EXPECT_EQ(rightMargin, 78);
}

TEST_F(SoftLineEndsTest, EditsKeepTheSoftEndsAndMakeRealOnes) {
  const std::string l = words(30);
  const std::string file = "eins\n" + l + "\nkurz\n";
  const auto withLine = [](const std::string& line) { return "eins\n" + line + "\nkurz\n"; };
  std::string typedIn = l;
  typedIn.insert(70, "X");
  // Nine characters at the end of the first piece pass the margin: the wrap
  // breaks at two blanks, which become real line ends; the carried words
  // join the rest of the line as they stood.
  std::string wrapped = l.substr(0, 69) + "\n" + "abcdefghi" + l.substr(70, 69) + "\n" + l.substr(140);
  const struct {
    const char* what;
    const char* keys;
    std::string saved;
  } cases[] = {
      {"an edit in another line", "\"A\" F2", "Aeins\n" + l + "\nkurz\n"},
      {"typing in a piece", "Runter Runter \"X\" F2", withLine(typedIn)},
      {"Enter in a piece: a real end before, the soft one after",
       "Runter Rechts Rechts Rechts Rechts Rechts Enter F2", withLine(l.substr(0, 5) + "\n" + l.substr(5))},
      {"typing past the margin", "Runter Ende \"abcdefghi\" F2", withLine(wrapped)},
      {"Del at a soft end joins without a blank", "Runter Ende Entf F2", file},
      {"Backspace at the start of a piece", "Runter Runter Rück F2", file},
      // Enter drops the blanks that would end the first part, as ever.
      {"Backspace then Enter at the same place", "Runter Runter Rück Enter F2",
       withLine(l.substr(0, 69) + "\n" + l.substr(70))},
      {"deleting a piece takes its end with it", "Runter Runter Strg+Y F2", withLine(l.substr(0, 70) + l.substr(140))},
      {"deleting the last piece", "Runter Runter Runter Runter Runter Strg+Y F2", withLine(l.substr(0, 280))},
      {"Enter on the line above", "Ende Enter F2", "eins\n\n" + l + "\nkurz\n"},
      {"Enter taken back", "Runter Rechts Enter Code:0+14 F2", file},
      {"Enter taken back and done again", "Runter Rechts Enter Code:0+14 Code:0+162 F2",
       withLine(l.substr(0, 1) + "\n" + l.substr(1))},
      {"join taken back", "Runter Runter Rück Code:0+14 Enter F2", withLine(l.substr(0, 70) + "\n" + l.substr(70))},
      {"deletion taken back", "Runter Runter Strg+Y Code:0+14 F2", file},
      {"wrap taken back", "Runter Ende \"abcdefghi\" Code:0+14 F2", file},
      {"a piece copied as a block ends really",
       "Runter Runter Strg+K B Strg+K E Strg+Pos1 Strg+K K F2",
       l.substr(70, 70) + "\neins\n" + l + "\nkurz\n"},
      {"two pieces moved as a block", "Runter Strg+K B Runter Strg+K E Strg+Pos1 Strg+K V F2",
       l.substr(0, 140) + "\neins\n" + l.substr(140) + "\nkurz\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run("zeile.txt", file, c.keys), c.saved);
  }
}

}  // namespace
}  // namespace orv

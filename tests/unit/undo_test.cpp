// Undo and redo through the whole editor: a script of keys on the headless
// machine with the shipped configuration. For each command sequence, undo
// must give back exactly the text, cursor, window, marks and modified flag of
// before, and redo exactly those of after.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/program_flow.h"
#include "core/editor_state.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/key_notation.h"
#include "platform/machine/machine.h"
#include "scratch_fs.h"

namespace fs = std::filesystem;

namespace orv {
namespace {

struct Seen {
  std::vector<std::string> lines;
  int32_t lineCount = 0, curLine = 0, topLine = 0, blockStart = 0, blockEnd = 0;
  int curRow = 0, curCol = 0, leftMargin = 0, rightMargin = 0;
  bool modified = false;
  std::string ruler;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Seen& v) {
  o << "lines " << v.lineCount << " cursor " << v.curLine << "/" << v.curRow << "," << v.curCol << " top "
    << v.topLine << " block " << v.blockStart << ".." << v.blockEnd << " margins " << v.leftMargin << ","
    << v.rightMargin << " modified " << v.modified << "\n  ruler |" << v.ruler << "|\n";
  for (const auto& l : v.lines) o << "  |" << l << "|\n";
  return o;
}

class Probe : public HeadlessBackend {
 public:
  InputEvent poll(int timeoutMs) override {
    try {
      return HeadlessBackend::poll(timeoutMs);
    } catch (const ScriptFinished&) {
      if (live && !taken) {
        taken = true;
        seen = look(*live);
      }
      throw;
    }
  }
  static Seen look(const EditorState& s) {
    Seen v;
    for (int32_t n = 1; n <= s.text.lineCount() + 2; ++n) v.lines.push_back(s.text.lineCopy(n));
    v.lineCount = s.text.lineCount();
    v.curLine = s.view.curLine;
    v.topLine = s.view.topLine;
    v.blockStart = s.text.blockStart();
    v.blockEnd = s.text.blockEnd();
    v.curRow = cursorRow(s);
    v.curCol = s.view.curCol;
    v.leftMargin = s.layout.leftMargin;
    v.rightMargin = s.layout.rightMargin;
    v.modified = s.text.modified();
    v.ruler = s.layout.rulerLine;
    return v;
  }
  EditorState* live = nullptr;
  bool taken = false;
  Seen seen;
};

class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(prog_.path().empty());
    fs::copy_file(fs::path(ORV_SOURCE_DIR) / "data" / "ORVELLED.CFG", fs::path(prog_.path()) / "ORVELLED.CFG");
  }

  // Runs the editor on doc with the keys of script; what it shows when the
  // keys run out.
  Seen run(const std::vector<std::string>& doc, const std::string& script, int64_t budget = int64_t{64} << 20) {
    Probe backend;
    backend.setScript(parseKeyScript(script));
    MachineSetup setup;
    setup.environment["ORVELLED"] = prog_.path();
    setup.environment["ORVELLED_MEM"] = std::to_string(budget);
    setup.hostCwd = prog_.path();
    Machine machine(backend, setup);
    RunHooks hooks;
    hooks.afterStartup = [&](EditorState& s) {
      backend.live = &s;
      for (size_t i = 0; i < doc.size(); ++i) s.text.setLine(static_cast<int32_t>(i + 1), doc[i]);
      s.text.extendTo(std::max<int32_t>(1, static_cast<int32_t>(doc.size())));
    };
    try {
      runEditor(machine, hooks);
    } catch (const ScriptFinished&) {
    }
    EXPECT_TRUE(backend.taken) << script;
    // Every run starts from the same program directory.
    for (const auto& e : fs::directory_iterator(prog_.path()))
      if (e.path().filename() != "ORVELLED.CFG") fs::remove_all(e.path());
    return backend.seen;
  }

  testing_fs::ScratchDir prog_{"undo"};
};

const std::vector<std::string> kDoc = {
    "Das ist die erste Zeile des Textes.", "Zweite Zeile", "", "Vierte Zeile mit etwas mehr Text darin",
    "fuenf", "sechs", "sieben", "acht"};

// Each sequence starts from the same document after the setup keys.
TEST_F(UndoTest, UndoGivesBackTheStateBeforeAndRedoTheStateAfter) {
  const struct {
    const char* what;
    const char* setup;
    const char* keys;
  } cases[] = {
      {"typing a run of characters", "Runter Ende", "\" und noch viel mehr Text, bis die Zeile am Rand umbricht und weiter\""},
      {"Enter in the middle of a line", "Rechts Rechts Rechts", "Enter"},
      {"join with Backspace", "Runter", "Rück"},
      {"join with Del", "Ende", "Entf"},
      {"line deletion", "Runter Runter Runter", "Strg+Y"},
      {"inserted empty line", "Runter", "Strg+N"},
      {"word deletion", "", "Strg+T"},
      {"block copy", "Runter Strg+K B Runter Strg+K E Runter Runter Runter", "Strg+K K"},
      {"block move", "Strg+K B Runter Strg+K E Runter Runter Runter Runter", "Strg+K V"},
      {"block delete", "Runter Strg+K B Runter Runter Strg+K E", "Strg+K L"},
      {"block to capitals", "Strg+K B Runter Runter Runter Strg+K E", "Strg+K G"},
      {"block sort", "Runter Runter Runter Runter Strg+K B Runter Runter Runter Strg+K E", "Strg+K S"},
      {"replace all without question", "", "Strg+Q A \"e\" Enter \"EE\" Enter N"},
      {"margin change with re-breaking", "", "F6 \"10\" Enter \"30\" Enter J"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string setup = c.setup;
    const Seen before = run(kDoc, setup);
    const Seen after = run(kDoc, setup + " " + c.keys);
    EXPECT_NE(before, after) << "the sequence changes nothing: " << after;
    EXPECT_EQ(run(kDoc, setup + " " + c.keys + " Code:0+14"), before);
    EXPECT_EQ(run(kDoc, setup + " " + c.keys + " Code:0+14 Code:0+162"), after);
  }
}

TEST_F(UndoTest, StepsAreCommandsAsTheUserSeesThem) {
  const Seen start = run(kDoc, "");
  // Two runs of typing, parted by a cursor move: two steps.
  const Seen firstRun = run(kDoc, "\"abc\"");
  EXPECT_EQ(run(kDoc, "\"abc\" Rechts \"def\" Code:0+14"), run(kDoc, "\"abc\" Rechts"));
  EXPECT_EQ(run(kDoc, "\"abc\" Rechts \"def\" Code:0+14 Code:0+14"), start);
  // A pause parts a run too.
  EXPECT_EQ(run(kDoc, "\"abc\" Warte:5 \"def\" Code:0+14"), firstRun);
  // Nothing to undo or redo: a beep and no change.
  EXPECT_EQ(run(kDoc, "Code:0+14 Code:0+162"), start);
  // Moving the status line (F8) is no step, and undo and redo after it put
  // the cursor in the rows and the ruler in the fill of where it is now.
  EXPECT_EQ(run(kDoc, "F8 Code:0+14"), run(kDoc, "F8"));
  EXPECT_EQ(run(kDoc, "\"abc\" F8 Code:0+14"), run(kDoc, "F8"));
  EXPECT_EQ(run(kDoc, "\"abc\" F8 Code:0+14 F8 Code:0+162"), run(kDoc, "\"abc\""));
  // A new change after an undo drops what was undone.
  EXPECT_EQ(run(kDoc, "\"abc\" Code:0+14 Rechts \"x\" Code:0+162"), run(kDoc, "Rechts \"x\""));
}

TEST_F(UndoTest, UndoBackToTheSavedTextCountsAsUnmodified) {
  // F2 saves under the name the document has (NEU.ASC in the program
  // directory); undoing to that point clears modified, going further sets it.
  const Seen saved = run(kDoc, "\"abc\" F2 Enter J");
  ASSERT_FALSE(saved.modified) << saved;
  const Seen afterMore = run(kDoc, "\"abc\" F2 Enter J Enter \"x\"");
  EXPECT_TRUE(afterMore.modified);
  const Seen back = run(kDoc, "\"abc\" F2 Enter J Enter \"x\" Code:0+14 Code:0+14");
  EXPECT_EQ(back.lines, saved.lines);
  EXPECT_FALSE(back.modified);
  const Seen beyond = run(kDoc, "\"abc\" F2 Enter J Enter \"x\" Code:0+14 Code:0+14 Code:0+14");
  EXPECT_TRUE(beyond.modified);
  EXPECT_EQ(beyond.lines, run(kDoc, "").lines);
}

TEST_F(UndoTest, HistoryAtASmallBudgetDropsItsOldestStepsAndTheTextStaysEditable) {
  // About 40 KB of text memory: each line deletion keeps its 1 KB line in
  // the history, which may use half of what is free.
  std::vector<std::string> doc;
  for (int i = 0; i < 20; ++i) doc.push_back(std::string(1000, static_cast<char>('a' + i)));
  std::string keys;
  for (int i = 0; i < 20; ++i) keys += "Strg+Y ";
  const int64_t budget = 15000 + 20 * (1000 + 8) + 12000;
  const Seen allGone = run(doc, keys, budget);
  EXPECT_EQ(allGone.lines[0], "");
  std::string undos;
  for (int i = 0; i < 20; ++i) undos += "Code:0+14 ";
  const Seen back = run(doc, keys + undos, budget);
  // Some of the deletions came back, never all of them, and the text
  // still takes typing.
  EXPECT_NE(back.lines[0], "");
  EXPECT_LT(back.lineCount, 20);
  const Seen typed = run(doc, keys + undos + "Strg+Pos1 \"neu\"", budget);
  EXPECT_EQ(typed.lines[0].substr(0, 3), "neu");
}

}  // namespace
}  // namespace orv

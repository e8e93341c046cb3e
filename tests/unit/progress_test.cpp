// Long work shows how far it is, and a load or a replace stops cleanly on
// Esc. The clock is the test's: it moves on at every look, as if each piece
// of the work took that long, so nothing here depends on real time.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "edit/undo.h"
#include "editor_fixture.h"
#include "files/loader.h"
#include "files/saver.h"
#include "platform/machine/key_notation.h"
#include "scratch_fs.h"
#include "textops/block_commands.h"
#include "textops/replace.h"
#include "ui/progress_box.h"

namespace orv {
namespace {

using testing_editor::Lines;
using testing_editor::TestEditor;
using testing_fs::readBytes;
using testing_fs::writeBytes;

std::string rowOf(const VideoMemory& v, int row) {
  std::string out;
  for (int c = 1; c <= 80; ++c) out += static_cast<char>(v.ch(row, c));
  return out;
}

// The clock goes on by tick at every look; every picture the terminal got
// is kept by the box's first text row.
class TickingBackend : public HeadlessBackend {
 public:
  double steadySeconds() const override {
    elapsed_ += tick;
    return HeadlessBackend::steadySeconds() + elapsed_;
  }
  void present(const VideoMemory& video, const CursorState& cursor) override {
    HeadlessBackend::present(video, cursor);
    const std::string row = rowOf(video, kProgressBox.top + 1);
    if (shownRows.empty() || shownRows.back() != row) shownRows.push_back(row);
  }
  // The box rows the terminal was sent that show a percentage.
  std::vector<std::string> percentRows() const {
    std::vector<std::string> out;
    for (const std::string& r : shownRows)
      if (r.find(" %") != std::string::npos) out.push_back(r);
    return out;
  }
  double tick = 0;
  std::vector<std::string> shownRows;

 private:
  mutable double elapsed_ = 0;
};

// Made before the editor, whose drive D: it is.
struct ScratchFirst {
  testing_fs::ScratchDir scratch_{"progress"};
};

class ProgressTest : public ::testing::Test, protected ScratchFirst, public TestEditor<TickingBackend> {
 protected:
  ProgressTest() : TestEditor<TickingBackend>(testing_editor::mappedDrives("D=" + scratch_.path(), scratch_.path())) {}
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    plentyOfMemory();
    dialogColours();
    machine.drives.selectDrive('D');
    s.text.reset(200000);
    s.configRead = true;
    s.config.makeBackup = false;
    s.config.keepMarginOnPlainSave = false;
    margins(0, 78);
    plainRuler();
    s.doc.dir = "D:";
    s.doc.name = "NEU.TXT";
    s.carried.helpPath = "D:\\ORVELLED.DOC";
  }
  void keys(const std::string& script) { backend.setScript(parseKeyScript(script)); }
  std::string host(const std::string& name) const { return scratch_.path() + "/" + name; }
  // Whether the terminal was shown a box row holding text.
  bool sent(const std::string& text) const {
    for (const std::string& r : backend.shownRows)
      if (r.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST(ProgressFigures, PercentAndBar) {
  const struct {
    int64_t done, total;
    int percent;
  } cases[] = {{0, 100, 0}, {42, 100, 42}, {1, 3, 33}, {100, 100, 100}, {150, 100, 100},
               {5, 0, 0},   {-1, 10, 0},   {int64_t{1} << 60, int64_t{1} << 62, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.done) + " of " + std::to_string(c.total));
    EXPECT_EQ(progressPercent(c.done, c.total), c.percent);
  }
  EXPECT_EQ(progressBar(0, 4), "\xB0\xB0\xB0\xB0");
  EXPECT_EQ(progressBar(50, 4), "\xDB\xDB\xB0\xB0");
  EXPECT_EQ(progressBar(100, 4), "\xDB\xDB\xDB\xDB");
}

// Quiet for half a second, then a few pictures a second at most, and the
// rows under the box back as they were when it closes.
TEST_F(ProgressTest, ShowsAfterHalfASecondAndAFewTimesASecond) {
  // Column 80 is the scroll bar's, drawn anew when the box closes.
  s.screen().printAt(kProgressBox.top + 1, 1, std::string(79, 'x'));
  const std::string before = rowOf(s.screen().video, kProgressBox.top + 1).substr(0, 79);
  backend.tick = 0.05;  // 20 steps a second
  {
    // The longest label there is, beside the widest figure.
    ProgressBox box(s, "Der Suchbegriff wird ersetzt ...", false);
    for (int i = 1; i <= 9; ++i) {
      box.step(i, 100);
      EXPECT_FALSE(box.shown()) << "after " << i * 0.05 << " s";
    }
    for (int i = 10; i <= 100; ++i) EXPECT_TRUE(box.step(i, 100));
    for (int i = 0; i < 5; ++i) box.step(100, 100);
    EXPECT_TRUE(box.shown());
    EXPECT_NE(rowOf(s.screen().video, kProgressBox.top + 1).substr(0, 79), before);
  }
  EXPECT_EQ(rowOf(s.screen().video, kProgressBox.top + 1).substr(0, 79), before);
  // 4.5 s of work shown: a picture at the start and one per 0.2 s at most.
  const std::vector<std::string> pictures = backend.percentRows();
  ASSERT_FALSE(pictures.empty());
  EXPECT_LE(pictures.size(), 1 + 4.75 / ProgressBox::kRedrawEvery);
  EXPECT_GE(pictures.size(), 4u);
  EXPECT_NE(pictures.front().find("Der Suchbegriff wird ersetzt ...  10 %"), std::string::npos) << pictures.front();
  EXPECT_NE(pictures.back().find("Der Suchbegriff wird ersetzt ... 100 %"), std::string::npos) << pictures.back();
}

// Esc stops work that may stop; keys typed before it are kept for the key
// waits after the work, in their order. Work that may not stop leaves the
// keyboard alone.
TEST_F(ProgressTest, EscStopsWhatMayStopAndTypedKeysAreKept) {
  backend.tick = 0.3;
  keys("a b Esc c");
  {
    ProgressBox box(s, "Arbeit ...", true);
    int steps = 0;
    while (box.step(steps, 1000) && steps < 1000) ++steps;
    EXPECT_TRUE(box.cancelled());
    EXPECT_LT(steps, 10);
  }
  EXPECT_TRUE(sent("Arbeit ..."));
  for (const char* k : {"a", "b", "c"}) EXPECT_EQ(machine.poll(0).key.code, k);

  keys("a");
  {
    ProgressBox box(s, "Arbeit ...", false);
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(box.step(i, 20));
    EXPECT_TRUE(box.shown());
  }
  EXPECT_EQ(machine.poll(0).key.code, "a");
}

// A click on the box's close box stops the work as Esc does.
TEST_F(ProgressTest, ClickOnTheCloseBoxStops) {
  backend.tick = 0.3;
  const Box close = kProgressBox.closeBox();
  backend.setScript({testing_editor::mouseStep(close.top, close.left + 1, 1)});
  backend.idlePolls = 100;
  ProgressBox box(s, "Arbeit ...", true);
  for (int i = 0; i < 10 && box.step(i, 10); ++i) {
  }
  EXPECT_TRUE(box.cancelled());
}

// A file of many pieces: Esc while it comes in leaves the lines read so
// far as a partly loaded text, said so, and a save over the file asks
// before it leaves the rest out.
TEST_F(ProgressTest, EscDuringALoadKeepsThePartReadAndTheSaveAsks) {
  // Lines of 64 bytes behind a first one of 65: every piece the file is
  // read in ends between the CR and the LF of a line end.
  std::string bytes = std::string(63, 'a') + "\r\n";
  for (int i = 0; bytes.size() < (size_t{3} << 20); ++i) {
    std::string line = "Zeile " + std::to_string(i) + " eines langen Briefes";
    line.resize(62, '.');
    bytes += line + "\r\n";
  }
  writeBytes(host("GROSS.TXT"), bytes);
  backend.tick = 0.2;
  keys("Esc Enter");
  loadFile(s, FileKind::Document, "D:\\GROSS.TXT", 1, 1);

  EXPECT_TRUE(sent("Die Datei wird geladen ..."));
  ASSERT_TRUE(s.doc.partlyLoaded);
  std::string loaded;
  for (int32_t n = 1; n <= s.text.lineCount(); ++n)
    if (!s.text.line(n).empty()) loaded += s.text.line(n) + "\r\n";
  ASSERT_GT(loaded.size(), 0u);
  ASSERT_LT(loaded.size(), bytes.size());
  EXPECT_EQ(bytes.compare(0, loaded.size(), loaded), 0) << "the loaded lines are the file's first ones, whole";
  EXPECT_EQ(s.doc.unloadedBytes, static_cast<long long>(bytes.size() - loaded.size()));
  EXPECT_FALSE(s.text.modified());
  const int32_t lines = s.text.line(s.text.lineCount()).empty() ? s.text.lineCount() - 1 : s.text.lineCount();
  EXPECT_NE(rowOf(backend.lastVideo, 18).find("Laden abgebrochen: nur " + std::to_string(lines) + " Zeilen geladen"),
            std::string::npos)
      << rowOf(backend.lastVideo, 18);

  keys("N");
  backend.tick = 0;
  saveDocument(s, 1, s.text.lineCount(), FileKind::Document, s.doc.path);
  EXPECT_NE(rowOf(backend.lastVideo, 18).find(std::to_string(bytes.size() - loaded.size()) + " Bytes nicht geladen"),
            std::string::npos)
      << rowOf(backend.lastVideo, 18);
  EXPECT_EQ(readBytes(host("GROSS.TXT")), bytes);
}

// A block file broken off goes in not at all.
TEST_F(ProgressTest, EscDuringABlockLoadLeavesTheTextAsItWas) {
  std::string bytes;
  for (int i = 0; bytes.size() < (size_t{2} << 20); ++i) bytes += "Zeile " + std::to_string(i) + "\n";
  writeBytes(host("BLOCK.TXT"), bytes);
  setText({"eins", "zwei"});
  backend.tick = 0.2;
  keys("Esc");
  EXPECT_EQ(loadFile(s, FileKind::Block, "D:\\BLOCK.TXT", 3, 3), 0);
  EXPECT_TRUE(sent("Die Datei wird geladen ..."));
  EXPECT_EQ(text(), (Lines{"eins", "zwei"}));
  EXPECT_EQ(s.text.line(3), "");
}

// Replacing without questions over a big text: the box counts the lines,
// the run ends as one step; Esc gives back the text, the cursor and the
// modified mark of before and leaves no step to undo.
TEST_F(ProgressTest, ReplaceAllShowsProgressAndEscGivesTheTextBack) {
  Lines doc;
  for (int i = 0; i < 3000; ++i) doc.push_back("Zeile " + std::to_string(i) + " oi und noch ein oi");
  for (bool esc : {false, true}) {
    SCOPED_TRACE(esc ? "Esc" : "to the end");
    setText(doc, 200000);
    s.text.setModified(false);
    at(1, 1);
    startUndoHistory(s);
    backend.tick = 0.2;
    backend.shownRows.clear();
    s.search.searchTerm.clear();
    s.search.replaceText.clear();
    keys(std::string("\"oi\" Enter \"OI\" Enter N") + (esc ? " Esc" : ""));
    backend.idlePolls = 1000;
    beginUndoStep(s, false);
    replaceDialog(s);
    endUndoStep(s);
    EXPECT_TRUE(sent("Der Suchbegriff wird ersetzt ..."));
    if (esc) {
      EXPECT_EQ(text(), doc);
      EXPECT_FALSE(s.text.modified());
      EXPECT_EQ(s.view.curLine, 1);
      EXPECT_TRUE(s.undo.groups.empty());
    } else {
      EXPECT_EQ(s.text.line(3000), "Zeile 2999 OI und noch ein OI");
      EXPECT_TRUE(s.text.modified());
      ASSERT_EQ(s.undo.groups.size(), 1u);
      ASSERT_TRUE(undoStep(s));
      EXPECT_EQ(text(), doc);
    }
  }
}

// A big save shows its progress but goes on to the end whatever is typed.
TEST_F(ProgressTest, SaveShowsProgressAndKeepsTypedKeys) {
  Lines doc(200000, "Eine Zeile eines langen Briefes, die gespeichert wird");
  setText(doc, 200000);
  s.text.setModified(true);
  s.doc.path = "D:\\BRIEF.TXT";
  s.doc.askNameOnSave = false;
  backend.tick = 0.3;
  keys("x");
  saveDocument(s, 1, s.text.lineCount(), FileKind::Document, s.doc.path);
  EXPECT_TRUE(sent("Die Datei wird gespeichert ..."));
  EXPECT_FALSE(s.text.modified());
  const std::string saved = readBytes(host("BRIEF.TXT"));
  EXPECT_GE(saved.size(), doc.size() * (doc[0].size() + 2) - 2);
  EXPECT_EQ(saved.substr(saved.size() - doc[0].size() - 2, 2), "\r\n");
  EXPECT_EQ(machine.poll(0).key.code, "x");
}

// The block commands over a big block show how far they are, and their
// work is still done as before.
TEST_F(ProgressTest, BigBlockCommandsShowTheirProgress) {
  constexpr int32_t kLines = 20000;
  Lines doc;
  for (int32_t i = 0; i < kLines; ++i) doc.push_back("zeile " + std::to_string(kLines - 1 - i));
  doc.push_back("ende");
  const struct {
    const char* letter;
    const char* script;  // what the command asks
    const char* label;
    std::function<void()> check;
  } cases[] = {
      {"K", "", "Der Block wird kopiert ...", [&] { EXPECT_EQ(s.text.line(2 * kLines + 1), "ende"); }},
      {"V", "", "Der Block wird verschoben ...", [&] { EXPECT_EQ(s.text.line(1), "ende"); }},
      {"G", "", "Der Block wird umgewandelt ...", [&] { EXPECT_EQ(s.text.line(1), "ZEILE 19999"); }},
      {"S", "", "Der Block wird sortiert ...", [&] {
         EXPECT_EQ(s.text.line(1), "zeile 0");
         EXPECT_EQ(s.text.line(kLines), "zeile 9999");
       }},
      // Margins 4 and 78, then left-aligned: every line moves in by four.
      {"R", "Entf \"4\" Enter Entf \"78\" Enter \"j\" \"L\"", "Der Block wird formatiert ...", [&] {
         EXPECT_EQ(s.text.line(1), "    zeile 19999");
         EXPECT_EQ(s.text.line(kLines), "    zeile 0");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    setText(doc, 200000);
    s.text.setBlock(1, kLines);
    at(kLines + 1, 1, kLines - 5);
    backend.tick = 0.1;
    backend.shownRows.clear();
    keys(c.script);
    s.block.blockMenuMode = true;
    runBlockCommand(s, c.letter);
    EXPECT_TRUE(sent(c.label));
    c.check();
  }
}

}  // namespace
}  // namespace orv

#include "files/file_selector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "editor_fixture.h"
#include "platform/machine/key_notation.h"
#include "scratch_fs.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

constexpr int kText = 15, kBg = 1, kFrame = 11, kMarker = 4, kKeyFg = 1, kKeyBg = 7;
const uint8_t kBar = makeAttr(kBg, kText & 7);

// An entry as the list shows it: a file name padded to 12 with code 255
// (the name part to 8), a directory as it is.
std::string shown(const std::string& name) {
  if (name.back() == '\\' || name[0] == '[') return name;
  const size_t dot = name.find('.');
  std::string e = name;
  if (dot != std::string::npos) e = name.substr(0, dot) + std::string(8 - dot, '\xFF') + name.substr(dot);
  return e + std::string(12 - e.size(), '\xFF');
}

// A list row: the frame and the entries in the columns 5, 20, 35, 50, 65.
std::string listRow(const std::vector<std::string>& entries, int step = 15) {
  std::string r = "\xB3" + std::string(78, ' ') + "\xB3";
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string e = shown(entries[i]);
    r.replace(4 + i * static_cast<size_t>(step), e.size(), e);
  }
  return r;
}

std::string buttonRow(const std::vector<std::string>& buttons) {
  std::vector<std::string> b;
  for (const std::string& x : buttons) b.push_back(x.size() == 1 ? "[\xFA" + x + "\xFA]" : x);
  return listRow(b, 7);
}

std::string maskRow(const std::string& mask) {
  std::string r = "\xB3" + std::string(78, ' ') + "\xB3";
  r.replace(4, mask.size(), mask);
  return r;
}

// The root of drive D:
//   BRIEFE\ (AN.TXT, ALT\)  LEER\  TEXTE\ (EINS.ASC ZWEI.ASC NOTIZ.TXT)
//   VIELE\ (2 directories, 95 files)  brief.txt aaa.zzz a.txt readme
//   notiz.asc "Langer Name.txt" .versteckt
class SelectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(t_.empty());
    for (const char* d : {"/Briefe/Alt", "/leer", "/Texte", "/viele/x1", "/viele/x2"})
      fs::create_directories(t_ + d);
    for (const char* f : {"/Briefe/an.txt", "/Texte/eins.asc", "/Texte/zwei.asc", "/Texte/notiz.txt",
                          "/brief.txt", "/aaa.zzz", "/a.txt", "/readme", "/notiz.asc",
                          "/Langer Name.txt", "/.versteckt"})
      touch(f);
    for (int i = 0; i < 95; ++i) touch("/viele/" + numbered("f", i, 3) + ".txt");

    ColourSet& c = ed_.s.colours;
    c.colorListText = kText;
    c.colorListBg = kBg;
    c.colorListFrame = kFrame;
    c.colorHotKey = kMarker;
    c.colorDialogInput = kKeyFg;
    c.colorDialogBg = kKeyBg;
    ed_.s.config.fileListSortColumn = 1;
    ed_.s.doc.dir = "D:";
    ed_.s.startup.dir = "D:\\";
    ed_.s.startup.floppyCount = 1;
    ed_.s.startup.hardDriveCount = 2;
    ed_.s.helpTopic = contextNamed("namen.edi");
    ed_.backend.atScriptEnd = [this] { waitingContext_ = std::string(contextLabel(ed_.s.helpTopic)); };
  }

  static std::string numbered(const std::string& prefix, int n, int digits) {
    std::string d = std::to_string(n);
    return prefix + std::string(static_cast<size_t>(digits) - d.size(), '0') + d;
  }
  void touch(const std::string& f) { std::ofstream(t_ + f) << "x"; }

  // Runs the selector on a key script; words are handed in as clicked
  // names. finished tells whether it returned before the script ran out.
  std::string run(const std::string& text, const std::string& keys,
                  const std::vector<std::string>& words = {}) {
    ed_.backend.setScript(parseKeyScript(keys));
    for (const std::string& w : words) ed_.backend.pushKey(KeyEvent{w, 0});
    finished_ = false;
    try {
      std::string r = selectFile(ed_.s, text);
      finished_ = true;
      return r;
    } catch (const ScriptFinished&) {
      return "";
    }
  }

  std::string row(int r) { return ed_.s.screen().rowText(r); }
  // Top left cell of the highlighted bar, and how many cells it covers
  // (the key labels on row 24 may share its colours).
  std::pair<int, int> bar(int* width = nullptr) {
    std::pair<int, int> at{0, 0};
    int n = 0;
    for (int r = 2; r <= 23; ++r)
      for (int c = 1; c <= 80; ++c)
        if (ed_.s.screen().attrAt(r, c) == kBar) {
          if (n++ == 0) at = {r, c};
        }
    if (width) *width = n;
    return at;
  }

  testing_fs::ScratchDir scratch_{"selector"};  // declared first: outlives the editor
  const std::string t_ = scratch_.path();
  testing_editor::TestEditor<testing_editor::ProbingBackend> ed_{testing_editor::mappedDrives("D=" + t_, t_)};
  bool finished_ = false;
  std::string waitingContext_;  // while the selector waited at the script's end
};

TEST_F(SelectorTest, ListsDirectoriesThenFiles) {
  run("", "");
  EXPECT_FALSE(finished_);
  const std::string rule = "\xB3" + std::string(78, '\xC4') + "\xB3";
  EXPECT_EQ(row(2), listRow({}));
  EXPECT_EQ(row(3), maskRow("D:\\*.*"));
  EXPECT_EQ(row(4), buttonRow({"A", "C", "D"}));
  EXPECT_EQ(row(5), listRow({"BRIEFE\\", "LEER\\", "TEXTE\\", "VIELE\\"}));
  EXPECT_EQ(row(6), listRow({"A.TXT", "AAA.ZZZ", "BRIEF.TXT", "LANGER~1.TXT", "NOTIZ.ASC"}));
  EXPECT_EQ(row(7), listRow({"README"}));
  for (int r = 8; r <= 22; ++r) EXPECT_EQ(row(r), listRow({})) << r;
  EXPECT_EQ(row(23), rule);
  std::string keys = listRow({});
  keys.replace(11, 64, "- weiterbl\x84ttern             - zur\x81" "ckbl\x84ttern        Esc  - Ende");
  keys.replace(3, 7, " Bild\x19 ");
  keys.replace(32, 7, " Bild\x18 ");
  keys.replace(63, 5, " Esc ");
  EXPECT_EQ(row(24), keys);
  EXPECT_EQ(row(25), rule);

  const Screen& sc = ed_.s.screen();
  EXPECT_EQ(sc.attrAt(2, 1), makeAttr(kFrame, kBg));
  EXPECT_EQ(sc.attrAt(23, 40), makeAttr(kFrame, kBg));
  EXPECT_EQ(sc.attrAt(3, 5), makeAttr(kText, kBg));
  EXPECT_EQ(sc.attrAt(4, 5), makeAttr(kMarker, kBg));
  EXPECT_EQ(sc.attrAt(5, 20), makeAttr(kMarker, kBg));
  EXPECT_EQ(sc.attrAt(6, 20), makeAttr(kText, kBg));
  EXPECT_EQ(sc.attrAt(24, 4), makeAttr(kKeyFg, kKeyBg));
  EXPECT_EQ(sc.attrAt(24, 12), makeAttr(kText, kBg));
  EXPECT_EQ(sc.attrAt(24, 66), makeAttr(kKeyFg, kKeyBg));
  int width = 0;
  EXPECT_EQ(bar(&width), std::make_pair(6, 5));
  EXPECT_EQ(width, 12);
  EXPECT_EQ(waitingContext_, "F1.namen");
  EXPECT_EQ(ed_.machine.drives.currentDirectory(), "D:\\");
}

TEST_F(SelectorTest, EscGivesTheDirectoryAndRestoresTheScreen) {
  Screen& sc = ed_.s.screen();
  for (int r = 1; r <= 25; ++r) {
    sc.color(r % 16, r % 8);
    sc.printAt(r, 1, std::string(80, static_cast<char>('a' + r)));
  }
  const SavedRows before = sc.saveRows(1, 25);
  EXPECT_EQ(run("D:\\TEXTE\\EINS.ASC", "Rechts Hoch Esc"), "D:\\Texte\\");
  EXPECT_TRUE(finished_);
  EXPECT_EQ(sc.saveRows(1, 25), before);
  EXPECT_EQ(contextLabel(ed_.s.helpTopic), "namen.edi");
  EXPECT_EQ(ed_.machine.drives.currentDirectory(), "D:\\Texte");
}

TEST_F(SelectorTest, MaskFromTheNameField) {
  struct Case {
    std::string docDir, text, mask;
    std::vector<std::string> row5, row6;
  };
  const std::vector<Case> cases = {
      {"D:", "D:\\TEXTE\\*.ASC", "D:\\Texte\\*.ASC", {}, {"EINS.ASC", "ZWEI.ASC"}},
      {"D:", "D:TEXTE\\*.ASC", "D:\\Texte\\*.ASC", {}, {"EINS.ASC", "ZWEI.ASC"}},
      {"D:\\TEXTE", "*.ASC", "D:\\*.ASC", {"BRIEFE\\", "LEER\\", "TEXTE\\", "VIELE\\"}, {"NOTIZ.ASC"}},
      // Only a name: the root of the document directory's drive.
      {"D:\\TEXTE", "NAME.ASC", "D:\\*.*", {"BRIEFE\\", "LEER\\", "TEXTE\\", "VIELE\\"},
       {"A.TXT", "AAA.ZZZ", "BRIEF.TXT", "LANGER~1.TXT", "NOTIZ.ASC"}},
      {"D:", "TEXTE\\NEU.ASC", "D:\\Texte\\*.*", {}, {"EINS.ASC", "NOTIZ.TXT", "ZWEI.ASC"}},
      {"D:", "d:\\texte\\b*.*", "D:\\Texte\\b*.*", {}, {}},
      // A directory that cannot be entered: the program drive's root.
      {"D:", "D:\\FEHLT\\*.ASC", "D:\\*.*", {"BRIEFE\\", "LEER\\", "TEXTE\\", "VIELE\\"},
       {"A.TXT", "AAA.ZZZ", "BRIEF.TXT", "LANGER~1.TXT", "NOTIZ.ASC"}},
      {"D:", "Q:\\TEXTE\\", "D:\\*.*", {"BRIEFE\\", "LEER\\", "TEXTE\\", "VIELE\\"},
       {"A.TXT", "AAA.ZZZ", "BRIEF.TXT", "LANGER~1.TXT", "NOTIZ.ASC"}},
  };
  for (const Case& c : cases) {
    ed_.s.doc.dir = c.docDir;
    run(c.text, "");
    EXPECT_EQ(row(3), maskRow(c.mask)) << c.text;
    if (c.row5.empty()) {
      EXPECT_EQ(row(5), listRow(c.row6)) << c.text;
    } else {
      EXPECT_EQ(row(5), listRow(c.row5)) << c.text;
      EXPECT_EQ(row(6), listRow(c.row6)) << c.text;
    }
  }
}

TEST_F(SelectorTest, LongMaskShowsItsEnd) {
  std::string deep;
  for (int i = 0; i < 10; ++i) deep += "/verzeichnis" + std::to_string(i);
  fs::create_directories(t_ + deep);
  std::string text = "D:";
  for (int i = 0; i < 10; ++i) text += "\\VERZEI~1";
  text += "\\*.*";
  run(text, "");
  // The aliases show as the names they stand for.
  std::string shown = "D:" + deep + "\\*.*";
  std::replace(shown.begin(), shown.end(), '/', '\\');
  ASSERT_GT(shown.size(), 72u);
  EXPECT_EQ(row(3), maskRow("..." + shown.substr(shown.size() - 69)));
}

TEST_F(SelectorTest, SortByExtension) {
  ed_.s.config.fileListSortColumn = 10;
  touch("/b.asc");
  touch("/zz");
  run("", "");
  EXPECT_EQ(row(6), listRow({"README", "ZZ", "B.ASC", "NOTIZ.ASC", "A.TXT"}));
  EXPECT_EQ(row(7), listRow({"BRIEF.TXT", "LANGER~1.TXT", "AAA.ZZZ"}));
  // Many equal extensions: still in the order of their names.
  for (int i = 0; i < 40; i += 3) touch("/viele/" + numbered("e", i, 3) + ".ASC");
  run("D:\\VIELE\\", "");
  EXPECT_EQ(row(6), listRow({"E000.ASC", "E003.ASC", "E006.ASC", "E009.ASC", "E012.ASC"}));
  EXPECT_EQ(row(8), listRow({"E030.ASC", "E033.ASC", "E036.ASC", "E039.ASC", "F000.TXT"}));
  EXPECT_EQ(row(22), listRow({"F066.TXT", "F067.TXT", "F068.TXT", "F069.TXT", "F070.TXT"}));
}

TEST_F(SelectorTest, EmptyDirectory) {
  EXPECT_EQ(run("D:\\LEER\\", "Enter"), "");
  EXPECT_FALSE(finished_);
  EXPECT_EQ(row(3), maskRow("D:\\leer\\*.*"));
  EXPECT_EQ(row(4), buttonRow({"A", "C", "D", "[..]"}));
  for (int r = 5; r <= 22; ++r) EXPECT_EQ(row(r), listRow({})) << r;
  EXPECT_EQ(bar(), std::make_pair(5, 5));
  EXPECT_EQ(row(24).substr(3, 7), " Bild\x19 ");
}

TEST_F(SelectorTest, BarMovesAndWraps) {
  struct Case {
    const char* keys;
    int row, col;
  };
  const Case cases[] = {
      {"", 6, 5},
      {"Rechts", 6, 20},
      {"Rechts Rechts Rechts Rechts Rechts", 6, 5},
      {"Links", 6, 65},
      {"Hoch", 5, 5},
      {"Rechts Hoch", 5, 20},
      {"Rechts Hoch Hoch", 4, 5},
      {"Hoch Hoch Rechts", 4, 12},
      {"Hoch Hoch Links", 4, 75},
      {"Hoch Hoch Links Rechts", 4, 5},
      {"Hoch Hoch Hoch", 22, 5},
      {"Rechts Rechts Hoch Hoch Hoch", 22, 5},
      {"Hoch Hoch Rechts Rechts Runter", 5, 5},
      {"Runter", 7, 5},
      {"Rechts Runter*16", 22, 20},
      // Below row 22 the bar goes back to the first file row, column kept.
      {"Rechts Runter*17", 6, 20},
  };
  for (const Case& c : cases) {
    std::string keys = c.keys;
    if (const size_t star = keys.find('*'); star != std::string::npos) {
      const size_t word = keys.rfind(' ', star) + 1;
      const std::string k = keys.substr(word, star - word);
      std::string repeated;
      for (int i = std::stoi(keys.substr(star + 1)); i > 0; --i) repeated += " " + k;
      keys = keys.substr(0, word) + repeated;
    }
    run("", keys);
    int width = 0;
    EXPECT_EQ(bar(&width), std::make_pair(c.row, c.col)) << c.keys;
    EXPECT_EQ(width, c.row == 4 ? 5 : 12) << c.keys;
  }
  // The old place gets its colour back: marker colour for directories and
  // buttons, text colour for files.
  run("", "Hoch Hoch Runter Runter");
  EXPECT_EQ(ed_.s.screen().attrAt(4, 5), makeAttr(kMarker, kBg));
  EXPECT_EQ(ed_.s.screen().attrAt(5, 16), makeAttr(kMarker, kBg));
  EXPECT_EQ(ed_.s.screen().attrAt(6, 5), kBar);
  run("", "Runter Hoch Hoch");
  EXPECT_EQ(ed_.s.screen().attrAt(6, 5), makeAttr(kText, kBg));
  EXPECT_EQ(ed_.s.screen().attrAt(7, 5), makeAttr(kText, kBg));
}

TEST_F(SelectorTest, SelectingAFileInASubdirectory) {
  EXPECT_EQ(run("", "Hoch Enter Enter"), "D:\\Briefe\\AN.TXT");
  EXPECT_TRUE(finished_);
  EXPECT_EQ(ed_.machine.drives.currentDirectory(), "D:\\Briefe");
  EXPECT_EQ(run("D:\\*.TXT", "Rechts Rechts Enter"), "D:\\LANGER~1.TXT");
  EXPECT_EQ(ed_.machine.drives.toHost("D:\\LANGER~1.TXT"), t_ + "/Langer Name.txt");
  // Enter on an empty place selects nothing.
  EXPECT_EQ(run("D:\\BRIEFE\\", "Runter Enter Hoch Enter"), "D:\\Briefe\\AN.TXT");
}

TEST_F(SelectorTest, DirectoriesParentAndDrives) {
  // Into a directory and back up with "[..]": the pattern goes along.
  run("D:\\*.ASC", "Hoch Rechts Rechts Enter");
  EXPECT_EQ(row(3), maskRow("D:\\Texte\\*.ASC"));
  EXPECT_EQ(row(5), listRow({"EINS.ASC", "ZWEI.ASC"}));
  EXPECT_EQ(row(4), buttonRow({"A", "C", "D", "[..]"}));
  run("D:\\BRIEFE\\ALT\\*.TXT", "Hoch Rechts Rechts Rechts Enter");
  EXPECT_EQ(row(3), maskRow("D:\\Briefe\\*.TXT"));
  EXPECT_EQ(row(5), listRow({"ALT\\"}));
  EXPECT_EQ(row(6), listRow({"AN.TXT"}));
  // Another drive keeps the pattern; A: is not ready, so the program
  // drive's root is listed instead.
  run("D:\\TEXTE\\*.ASC", "Hoch Rechts Enter");
  EXPECT_EQ(row(3), maskRow("C:\\*.ASC"));
  EXPECT_EQ(ed_.machine.drives.currentDrive(), 'C');
  run("D:\\TEXTE\\*.ASC", "Hoch Enter");
  EXPECT_EQ(row(3), maskRow("D:\\*.*"));
  EXPECT_EQ(row(5), listRow({"BRIEFE\\", "LEER\\", "TEXTE\\", "VIELE\\"}));
  // Esc after a change gives the directory listed last.
  EXPECT_EQ(run("D:\\", "Hoch Enter Esc"), "D:\\Briefe\\");
}

TEST_F(SelectorTest, ClickedNamesAreSelections) {
  // The parent button, a name, a drive button.
  EXPECT_EQ(run("D:\\TEXTE\\", "Maus:4,27,1 Maus:7,6,1"), "D:\\README");
  run("D:\\TEXTE\\", "Maus:4,13,1");
  EXPECT_EQ(row(3), maskRow("C:\\*.*"));
  // Real clicks, translated for the file list: a name, a directory, the
  // key line and a blank place.
  EXPECT_EQ(run("", "Maus:6,40,1"), "D:\\BRIEF.TXT");
  EXPECT_EQ(run("", "Maus:5,37,1 Maus:5,6,1"), "D:\\Texte\\EINS.ASC");
  EXPECT_EQ(run("D:\\VIELE\\", "Maus:24,6,1 Maus:5,20,1"), "D:\\viele\\F086.TXT");
  EXPECT_EQ(run("", "Maus:15,40,1 Maus:24,65,1"), "D:\\");
  // A typed letter is a key, never a name; a clicked one-letter name is.
  touch("/x");
  EXPECT_EQ(run("", "X"), "");
  EXPECT_FALSE(finished_);
  EXPECT_EQ(run("", "Maus:7,21,1"), "D:\\X");
}

TEST_F(SelectorTest, Paging) {
  const auto files = [&](int from, int n) {
    std::vector<std::string> r;
    for (int i = from; i < from + n; ++i) r.push_back(numbered("F", i, 3) + ".TXT");
    return r;
  };
  // Page 1: the two directories, then 85 files from row 6 on.
  run("D:\\VIELE\\", "Bild_hoch");
  EXPECT_EQ(row(5), listRow({"X1\\", "X2\\"}));
  EXPECT_EQ(row(6), listRow(files(0, 5)));
  EXPECT_EQ(row(22), listRow(files(80, 5)));
  const double before = ed_.s.lastKeyTime;
  ed_.backend.advance(30);
  run("D:\\VIELE\\", "Bild_runter");
  EXPECT_EQ(row(5), listRow(files(85, 5)));
  EXPECT_EQ(row(6), listRow(files(90, 5)));
  EXPECT_EQ(row(7), listRow({}));
  EXPECT_EQ(row(22), listRow({}));
  EXPECT_EQ(bar(), std::make_pair(5, 5));
  EXPECT_GT(ed_.s.lastKeyTime, before);
  run("D:\\VIELE\\", "Bild_runter Rechts Bild_runter");
  EXPECT_EQ(row(5), listRow(files(85, 5)));
  EXPECT_EQ(bar(), std::make_pair(5, 20));
  run("D:\\VIELE\\", "Bild_runter Bild_hoch");
  EXPECT_EQ(row(5), listRow({"X1\\", "X2\\"}));
  EXPECT_EQ(row(22), listRow(files(80, 5)));
  EXPECT_EQ(bar(), std::make_pair(6, 5));
  EXPECT_EQ(run("D:\\VIELE\\", "Bild_runter Runter Rechts Enter"), "D:\\viele\\F091.TXT");
}

TEST_F(SelectorTest, AtMost2001Entries) {
  fs::create_directories(t_ + "/gross");
  for (int i = 0; i < 2010; ++i) touch("/gross/" + numbered("g", i, 4));
  std::string keys;
  for (int i = 0; i < 25; ++i) keys += "Bild_runter ";
  run("D:\\GROSS\\", keys);
  // 22 full pages, then entries 1980 .. 2000.
  EXPECT_EQ(row(5), listRow({"G1980", "G1981", "G1982", "G1983", "G1984"}));
  EXPECT_EQ(row(9), listRow({"G2000"}));
  EXPECT_EQ(row(10), listRow({}));
  // Back from the end of a short page: 180 entries before entry 2001.
  run("D:\\GROSS\\", keys + "Bild_hoch");
  EXPECT_EQ(row(5), listRow({"G1821", "G1822", "G1823", "G1824", "G1825"}));
}

}  // namespace
}  // namespace orv

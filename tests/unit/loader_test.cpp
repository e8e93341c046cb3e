#include "files/loader.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>

#include "edit/editing.h"
#include "edit/reflow.h"
#include "app/program_flow.h"
#include "core/control_flow.h"
#include "editor_fixture.h"
#include "scratch_fs.h"
#include "files/document_format.h"
#include "files/document_lines.h"
#include "files/file_names.h"
#include "files/saver.h"
#include "platform/disk/files.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/key_notation.h"
#include "platform/machine/machine.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST(DocumentLines, ByteRules) {
  const struct {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      // One LF without a CR before it: every LF ends a line, with a CR
      // before it as part of the end.
      {"a\nb\r\n", {"a", "b"}},
      {"\n\r\n", {"", ""}},
      {"a\r\nb\nc\rd\n", {"a", "b", "c\rd"}},
      {"a\x1A" "b\n", {"a\x1A" "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"a\r\n\r\n", {"a", ""}},
      {"a\x1A" "b\r\nc\r\n", {"a"}},
      {"a\r\n\x1A" "b\r\n", {"a"}},
      {"a\r\nb\r\nc\x1A" "d\r\ne\r\n", {"a", "b", "c"}},
      {"\x1A" "abc", {}},
      // A file written on Linux: no CR anywhere, LF ends the lines.
      {"a\nb\n", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      // In a protected file code 26 is text.
      {"REM @@pw:ABCDEFGHIJKL\r\nx\x1Ay\r\nz", {"REM @@pw:ABCDEFGHIJKL", "x\x1Ay", "z"}},
      {"REM @@@,0,78\r\nREM @@pw:ABCDEFGHIJKL\r\n\x1A\r\n", {"REM @@@,0,78", "REM @@pw:ABCDEFGHIJKL", "\x1A"}},
      // The password line counts only among the marker lines.
      {"text\r\nREM @@pw:ABCDEFGHIJKL\r\nx\x1Ay", {"text", "REM @@pw:ABCDEFGHIJKL", "x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(splitDocumentLines(c.bytes), c.lines);
    // Fed byte by byte, the same lines come out (CR and LF in different pieces).
    Lines pieces;
    DocumentLineSplitter split([&](std::string_view l) {
      pieces.emplace_back(l);
      return true;
    });
    HostTextScan scan;
    scan.feed(c.bytes.data(), c.bytes.size());
    split.useLineEnd(scan.lineEnd());
    for (char ch : c.bytes) split.feed(&ch, 1);
    split.finish();
    EXPECT_EQ(pieces, c.lines);
  }
}

// The scan and the splitter look at whole blocks of a piece where they can:
// what they find must not depend on how the file is cut into pieces. Byte by
// byte is the plain way; texts of mostly letters with line ends, the end
// code and UTF-8 or CP437 bytes here and there, fed whole and in uneven
// pieces, must give the same.
TEST(DocumentLines, FindingsDoNotDependOnThePieces) {
  // The first six are common, the rest rare.
  const std::string alphabet[] = {"a", "a", "a", "b", " ", "\r\n", "\n", "\r", "\x1A",       "\xC3\xA4",
                                  "\x84", "\x15", "\x14", "\xE2\x82\xAC", "\xEF\xBB\xBF", "\r\n"};
  std::mt19937 rng(7);
  struct Found {
    Lines lines;
    bool crAlone;
    char lineEnd;
    std::string saved;
    TextEncoding encoding;
    bool ascii, plain, bom;
    bool operator==(const Found&) const = default;
  };
  auto find = [](const std::string& bytes, size_t piece) {
    HostTextScan scan;
    for (size_t at = 0; at < bytes.size(); at += piece) scan.feed(bytes.data() + at, std::min(piece, bytes.size() - at));
    Found f;
    DocumentLineSplitter split([&](std::string_view l) {
      f.lines.emplace_back(l);
      return true;
    });
    split.useLineEnd(scan.lineEnd());
    for (size_t at = 0; at < bytes.size(); at += piece) split.feed(bytes.data() + at, std::min(piece, bytes.size() - at));
    split.finish();
    f.crAlone = split.splitByCrAlone();
    f.lineEnd = scan.lineEnd();
    f.saved = scan.savedLineEnd();
    f.encoding = scan.encoding();
    f.ascii = !scan.anyNonAscii();
    f.plain = scan.plainAscii();
    f.bom = scan.hasBom();
    return f;
  };
  // Long runs of nothing but line ends count many in each place of a block;
  // a few more lone LFs than CR LF pairs make the file save with LF.
  auto lfThenCrLf = [](int lone, int pairs) {
    std::string s(static_cast<size_t>(lone), '\n');
    for (int k = 0; k < pairs; ++k) s += "\r\n";
    return s;
  };
  for (const std::string& bytes : {std::string(20000, '\n'), std::string(20000, '\r'), lfThenCrLf(1, 10000),
                                   lfThenCrLf(300, 290), lfThenCrLf(20000, 19000)}) {
    const Found plain = find(bytes, 1);
    EXPECT_TRUE(find(bytes, bytes.size()) == plain);
    EXPECT_TRUE(find(bytes, 4096) == plain);
  }
  for (int t = 0; t < 1000; ++t) {
    std::string bytes;
    const size_t length = t % 100 == 0 ? 10000 + rng() % 5000 : rng() % 700;
    // Long runs of plain lines, so that whole blocks go by between the rest.
    const size_t rare = 1 + rng() % 80;
    while (bytes.size() < length) bytes += rng() % rare == 0 ? alphabet[6 + rng() % 10] : alphabet[rng() % 6];
    SCOPED_TRACE(::testing::PrintToString(bytes));
    const Found plain = find(bytes, 1);
    for (size_t piece : {size_t{63}, size_t{64}, size_t{65}, size_t{200}, bytes.size() + 1}) {
      SCOPED_TRACE(piece);
      EXPECT_TRUE(find(bytes, piece) == plain);
    }
  }
}

TEST(DocumentLines, SinkStopsReading) {
  Lines got;
  DocumentLineSplitter split([&](std::string_view l) {
    got.emplace_back(l);
    return got.size() < 2;
  });
  EXPECT_FALSE(split.feed("a\r\nb\r\nc\r\n", 9));
  split.finish();
  EXPECT_EQ(got, (Lines{"a", "b"}));
}

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/orv-loader-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    fs::create_directory(root_ + "/TEXTE");
    setup_.environment["ORVELLED_DRIVES"] = "D=" + root_;
    setup_.hostCwd = root_;
    machine_ = std::make_unique<Machine>(backend_, setup_);
    machine_->textBudget = int64_t{64} << 20;
    ASSERT_EQ(machine_->drives.selectDrive('D'), 0);
    s_ = std::make_unique<EditorState>(*machine_);
    EditorState& s = *s_;
    s.text.reset(1000);
    s.configRead = true;
    s.config.defaultExtension = ".ASC";
    s.layout.leftMargin = 0;
    s.layout.rightMargin = 78;
    s.layout.rulerLine = std::string(80, '~');
    s.doc.dir = "D:";
    s.doc.name = "NEU.ASC";
    s.carried.helpPath = "D:\\ORVELLED.DOC";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ + "/" + name, std::ios::binary) << bytes;
  }
  Lines text() const {
    Lines out;
    for (int32_t n = 1; n <= s_->text.lineCount(); ++n) out.push_back(s_->text.line(n));
    return out;
  }
  void keys(const std::string& script) { backend_.setScript(parseKeyScript(script)); }
  // What the screen showed at the last key wait.
  std::string shownRow(int row) const {
    std::string out;
    for (int c = 1; c <= 80; ++c) out += static_cast<char>(backend_.lastVideo.ch(row, c));
    return out;
  }

  std::string root_;
  MachineSetup setup_;
  HeadlessBackend backend_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<EditorState> s_;
};

std::string protectedFile(const std::string& password, const Lines& lines, const std::string& layout = "") {
  std::string out = layout.empty() ? "" : layout + "\r\n";
  out += "REM @@pw:" + passwordCheckValue(password) + "\r\n";
  const int key = textKey(password);
  for (const std::string& l : lines) out += encryptLine(l, key) + "\r\n";
  return out;
}

TEST_F(LoaderTest, PlainFiles) {
  const struct {
    const char* what;
    std::string bytes;
    Lines text;
  } cases[] = {
      {"empty file", "", {"", ""}},
      {"one line with CR LF", "Hallo\r\n", {"Hallo", ""}},
      {"no final CR LF", "Hallo\r\nWelt", {"Hallo", "Welt", ""}},
      {"one lone LF: every LF ends a line", "a\nb\r\nc\r\n", {"a", "b", "c", ""}},
      {"Ctrl-Z ends the file", "eins\r\nzwei\x1A" "drei\r\nvier\r\n", {"eins", "zwei", ""}},
      {"layout line removed", "REM @@@,0,70,3,60,1,2,9\r\nText\r\n", {"Text", ""}},
      {"marker line then empty line", "REM @@@,0,70,3,60,1,1\r\n\r\nText\r\n", {"", "Text", ""}},
      {"only a marker line", "REM @@@,0,70,3,60,1,1\r\n", {"", ""}},
      {"unknown marker dropped", "REM @@x\r\nText\r\n", {"Text", ""}},
      {"third line marker is text", "REM @@@,0,70,3,60,1,1\r\nA\r\nREM @@@,1\r\n", {"A", "REM @@@,1", ""}},
      {"second line password marker after text", "A\r\nREM @@pw:xyz\r\n", {"A", "REM @@pw:xyz", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write("DOC.TXT", c.bytes);
    s_->carried.documentPassword.clear();
    const int32_t read = loadFile(*s_, FileKind::Document, "DOC.TXT", 1, 1);
    EXPECT_EQ(text(), c.text);
    EXPECT_EQ(read, static_cast<int32_t>(c.text.size()) - 1);
    EXPECT_FALSE(s_->text.modified());
    EXPECT_FALSE(s_->doc.askNameOnSave);
    EXPECT_EQ(s_->doc.path, "D:\\DOC.TXT");
  }
}

TEST_F(LoaderTest, LayoutLineSetsMarginsAndTabs) {
  write("DOC.TXT", "REM @@@,5,70,3,58,2,3,9,17\r\nText\r\n");
  loadFile(*s_, FileKind::Document, "DOC.TXT", 1, 1);
  EXPECT_TRUE(s_->layout.saveLayout);
  EXPECT_EQ(s_->layout.leftMargin, 5);
  EXPECT_EQ(s_->layout.rightMargin, 70);
  EXPECT_EQ(s_->layout.topMargin, 3);
  EXPECT_EQ(s_->layout.linesPerPage, 58);
  EXPECT_EQ(s_->layout.paperType, 2);
  EXPECT_EQ(s_->layout.printerPort, "LPT3:");
  EXPECT_EQ(s_->layout.tabStops[1], 10);
  EXPECT_EQ(s_->layout.tabStops[2], 18);
  EXPECT_EQ(s_->layout.rulerLine[9], '\x12');
  EXPECT_EQ(s_->view.curCol, 7);
}

// A first line that only looks like the layout line (a batch file's
// banner, margins that leave no width) is text: the file keeps its lines,
// broken at the configured margins, and comes without a layout.
TEST_F(LoaderTest, FirstLineThatOnlyLooksLikeALayoutIsText) {
  const Lines batch = {"@echo off", "echo Hallo Welt"};
  const char* firsts[] = {"REM @@@@@@@@@@@@@@@@", "REM @@@,40,30,0,60,1,1", "REM @@@,10,29,0,60,1,1",
                          "REM @@@,abc,def"};
  for (const char* first : firsts) {
    SCOPED_TRACE(first);
    std::string bytes = std::string(first) + "\r\n";
    for (const std::string& l : batch) bytes += l + "\r\n";
    write("BANNER.BAT", bytes);
    s_->layout.leftMargin = 0;
    s_->layout.rightMargin = 78;
    loadFile(*s_, FileKind::Document, "BANNER.BAT", 1, 1);
    EXPECT_EQ(text(), (Lines{first, batch[0], batch[1], ""}));
    EXPECT_FALSE(s_->layout.saveLayout);
    EXPECT_EQ(s_->layout.leftMargin, 0);
    EXPECT_GE(s_->layout.rightMargin, 20);
  }
  // Then the second line is text too, a password line included.
  write("BANNER.BAT", "REM @@@@@@\r\nREM @@pw:ABCDEFGHIJKL\r\nText\r\n");
  s_->carried.documentPassword.clear();
  loadFile(*s_, FileKind::Document, "BANNER.BAT", 1, 1);
  EXPECT_EQ(text(), (Lines{"REM @@@@@@", "REM @@pw:ABCDEFGHIJKL", "Text", ""}));
  // A long line is broken at the configured width, not at the line's.
  s_->layout.rightMargin = 78;
  write("BANNER.BAT", "REM @@@,40,30\r\n" + std::string(50, 'a') + " " + std::string(20, 'b') + "\r\n");
  loadFile(*s_, FileKind::Document, "BANNER.BAT", 1, 1);
  EXPECT_EQ(text(), (Lines{"REM @@@,40,30", std::string(50, 'a') + " " + std::string(20, 'b'), ""}));
  // A block file's banner goes into the text as well.
  write("BANNER.BAT", "REM @@@@@@@@\r\neins\r\n");
  s_->text.reset(1000);
  s_->text.setLine(1, "Dokument");
  s_->text.extendTo(2);
  EXPECT_EQ(loadFile(*s_, FileKind::Block, "BANNER.BAT", 3, 3), 2);
  EXPECT_EQ(text(), (Lines{"Dokument", "", "REM @@@@@@@@", "eins", ""}));
}

TEST_F(LoaderTest, ProtectedFiles) {
  const Lines body = {"Geheim \x15 1", "", "\x15" "a", "\xF4 und \x84\x94\x81", std::string(60, 'x')};
  const struct {
    const char* what;
    std::string bytes;
    bool saveLayout;
  } cases[] = {
      {"password line only", protectedFile("abc", body), false},
      {"layout then password", protectedFile("abc", body, "REM @@@,0,78,0,60,1,1"), true},
      // A layout-like second line after the password line is dropped, not applied.
      {"password then layout-like line",
       "REM @@pw:" + passwordCheckValue("abc") + "\r\nREM @@@,9,30,0,60,1,1\r\n" +
           [&] {
             std::string r;
             for (const std::string& l : body) r += encryptLine(l, textKey("abc")) + "\r\n";
             return r;
           }(),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write("GEHEIM.TXT", c.bytes);
    s_->carried.documentPassword = "abc";
    s_->layout.leftMargin = 0;
    s_->layout.rightMargin = 78;
    loadFile(*s_, FileKind::Document, "GEHEIM.TXT", 1, 1);
    Lines want = body;
    want.push_back("");
    EXPECT_EQ(text(), want);
    EXPECT_EQ(s_->layout.saveLayout, c.saveLayout);
    EXPECT_NE(s_->layout.rightMargin, 30);
    EXPECT_EQ(s_->carried.documentPassword, "abc");
  }
}

TEST_F(LoaderTest, PasswordForAPlainFileLeavesTheText) {
  write("OFFEN.TXT", "Klartext\r\n");
  s_->carried.documentPassword = "abc";
  loadFile(*s_, FileKind::Document, "OFFEN.TXT", 1, 1);
  EXPECT_EQ(text(), (Lines{"Klartext", ""}));
  EXPECT_EQ(s_->carried.documentPassword, "abc");  // the next save protects it
}

TEST_F(LoaderTest, WrongOrMissingPasswordRestartsEmpty) {
  write("GEHEIM.TXT", protectedFile("abc", {"Text"}));
  for (const char* given : {"abd", ""}) {
    SCOPED_TRACE(given);
    keys("Enter");
    s_->carried.documentPassword = given;
    try {
      loadFile(*s_, FileKind::Document, "GEHEIM.TXT", 1, 1);
      ADD_FAILURE() << "no restart";
    } catch (const RestartRequest& r) {
      EXPECT_TRUE(r.carried.noAutoLoad);
      EXPECT_TRUE(r.carried.loadName.empty());
      EXPECT_TRUE(r.carried.documentPassword.empty());
      EXPECT_EQ(r.carried.helpPath, "D:\\ORVELLED.DOC");
    }
    EXPECT_EQ(machine_->drives.currentDirectory(), "D:\\");
  }
}

TEST_F(LoaderTest, BlockWithWrongPasswordInsertsNothing) {
  write("B.TXT", protectedFile("abc", {"Text"}));
  s_->text.setLine(1, "Dokument");
  s_->text.extendTo(2);
  s_->carried.documentPassword = "falsch";
  keys("Enter");
  EXPECT_EQ(loadFile(*s_, FileKind::Block, "B.TXT", 3, 3), 0);
  EXPECT_EQ(text(), (Lines{"Dokument", ""}));
}

TEST_F(LoaderTest, BlockIsReadBehindTheText) {
  write("B.TXT", "REM @@@,9,30,0,60,1,1\r\neins\r\nzwei\r\n");
  s_->text.setLine(1, "Dokument");
  s_->text.extendTo(2);
  EXPECT_EQ(loadFile(*s_, FileKind::Block, "D:\\B.TXT", 3, 3), 2);
  EXPECT_EQ(text(), (Lines{"Dokument", "", "eins", "zwei", ""}));
  EXPECT_EQ(s_->block.lastFile, "D:\\B.TXT");
  EXPECT_EQ(s_->layout.rightMargin, 78);  // a block never brings a layout
}

// A block from a UTF-8 file goes into the text in the text's own form: a
// text of CP437 codes takes what has a code and "?" for the rest, and says
// so; a text that keeps UTF-8 sequences takes the bytes as they are.
TEST_F(LoaderTest, Utf8BlockWithCharactersCp437Lacks) {
  const std::string euro = "\xE2\x82\xAC", snowman = "\xE2\x98\x83", ue = "\xC3\xBC";
  const struct {
    const char* what;
    std::string bytes;
    bool textKeepsSequences;
    Lines block;
    bool told;
  } cases[] = {
      {"into a CP437 text", "5 " + euro + " f" + ue + "r\n" + snowman + snowman + " Gr" + ue + "\xC3\x9F" "e\n",
       false, {"5 ? f\x81r", "?? Gr\x81\xE1" "e"}, true},
      {"into a text that keeps sequences", "5 " + euro + " f" + ue + "r\n", true, {"5 " + euro + " f" + ue + "r"},
       false},
      {"every character has a code", "f" + ue + "r\n", false, {"f\x81r"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write("U.TXT", c.bytes);
    s_->text.reset(1000);
    s_->text.setUtf8Sequences(c.textKeepsSequences);
    s_->text.setLine(1, "Dokument");
    s_->text.extendTo(2);
    keys(c.told ? "Enter" : "");  // a hint that is not expected ends the script
    loadFile(*s_, FileKind::Block, "U.TXT", 3, 3);
    Lines want = {"Dokument", ""};
    want.insert(want.end(), c.block.begin(), c.block.end());
    want.push_back("");
    EXPECT_EQ(text(), want);
    if (c.told) {
      EXPECT_NE(shownRow(18).find(" 3 Zeichen ohne CP437-Form als \"?\" eingef\x81gt"), std::string::npos)
          << shownRow(18);
    }
  }
}

// Into a UTF-8 text a block file brings its characters as codes of the
// text's page: a UTF-8 file's and a CP437 file's alike; once the page is
// full the rest becomes "?", as said. Written out as a block, the codes go
// as UTF-8 again.
TEST_F(LoaderTest, BlockFilesOfAUtf8Text) {
  std::string many;
  for (char32_t ch = U'\u4E00'; ch < U'\u4E00' + 300; ++ch) many += encodeUtf8(ch);
  const struct {
    const char* what;
    std::string bytes;
    std::u32string shown;  // the line that came in
    bool told;
    bool notice = false;  // of characters that cannot be shown
    std::string written = {};  // the block written out, when not the UTF-8 of shown
  } cases[] = {
      {"UTF-8", "5 \xE2\x82\xAC f\xC3\xBCr \xE2\x98\x83 \xE2\x80\x9Eja\xE2\x80\x9C\n", U"5 € für ☃ „ja“", false},
      {"CP437", "gr\x81n \x84\x94 \xC9\xCD \x15\r\n", U"grün äö ╔═ §", false},
      {"plain ASCII", "nur Text\n", U"nur Text", false},
      {"a stray byte and a wide character", "caf\xE9 \xC3\xA4\xC3\xB6 \xE6\x97\xA5\n", U"caf\uFFFD äö \uFFFD", false, true,
       "caf\xE9 \xC3\xA4\xC3\xB6 \xE6\x97\xA5"},
      {"more than the page holds", many.substr(0, 90) + "\n", U"", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write("U.TXT", c.bytes);
    s_->text.reset(1000);
    s_->text.charset().useUnicode();
    // Most of the page taken already for the last case.
    if (c.told)
      for (char32_t ch = U'\u4E00' + 30; ch < U'\u4E00' + 300 && s_->text.charset().codeFor(ch);) ++ch;
    s_->text.setLine(1, "Dokument");
    s_->text.extendTo(2);
    keys(c.told || c.notice ? "Enter" : "");
    EXPECT_EQ(loadFile(*s_, FileKind::Block, "U.TXT", 3, 3), 1);
    EXPECT_EQ(shownRow(18).find("Die Datei hat Zeichen, die ich nicht zeigen kann") != std::string::npos, c.notice);
    ASSERT_TRUE(s_->text.charset().isUnicode());
    const std::string line = s_->text.lineCopy(3);
    if (c.told) {
      EXPECT_EQ(line.size(), 30u);
      EXPECT_NE(line.find('?'), std::string::npos);
      EXPECT_NE(shownRow(18).find("Zeichen ohne CP437-Form als \"?\" eingef\x81gt"), std::string::npos) << shownRow(18);
      continue;
    }
    std::u32string shown;
    for (char code : line) shown += s_->text.charset().glyphOf(static_cast<uint8_t>(code));
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(s_->text.line(1), "Dokument");
    // Strg+K W: the block goes out in UTF-8.
    s_->text.setBlock(3, 3);
    keys("Entf \"BLOCK.TXT\" Enter");
    saveDocument(*s_, 3, 3, FileKind::Block, "");
    std::string utf8 = c.written;
    if (utf8.empty())
      for (char32_t ch : c.shown) utf8 += encodeUtf8(ch);
    EXPECT_EQ(testing_fs::readBytes(root_ + "/BLOCK.TXT"), utf8);
    fs::remove(root_ + "/BLOCK.TXT");
  }
}

TEST_F(LoaderTest, DerivedMargins) {
  const struct {
    const char* what;
    Lines file;
    int left, right;
    Lines text;
  } cases[] = {
      {"common indentation of 8",
       {std::string(8, ' ') + "Anfang", std::string(10, ' ') + "tiefer", std::string(8, ' ') + std::string(62, 'x')},
       8,
       70,
       {"Anfang", "  tiefer", std::string(62, 'x'), ""}},
      {"short text gets the full width", {"kurz", "fuenfzehn Zeich"}, 0, 78, {"kurz", "fuenfzehn Zeich", ""}},
      {"indented short text", {"     fuenf", "     fuenfzehn Zeich"}, 5, 78, {"fuenf", "fuenfzehn Zeich", ""}},
      {"an empty line has no indentation",
       {"        acht", "", "        acht"},
       0,
       78,
       {"        acht", "", "        acht", ""}},
      {"longest line sets the right margin", {"a", std::string(40, 'y')}, 0, 40, {"a", std::string(40, 'y'), ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes;
    for (const std::string& l : c.file) bytes += l + "\r\n";
    write("M.TXT", bytes);
    s_->layout.leftMargin = 0;
    s_->layout.rightMargin = 78;
    loadFile(*s_, FileKind::Document, "M.TXT", 1, 1);
    EXPECT_EQ(s_->layout.leftMargin, c.left);
    EXPECT_EQ(s_->layout.rightMargin, c.right);
    EXPECT_EQ(text(), c.text);
    EXPECT_EQ(s_->view.curCol, c.left + 2);
  }
}

TEST_F(LoaderTest, LongLinesAreBroken) {
  std::string words;
  while (words.size() < 200) words += "Wort" + std::to_string(words.size()) + " ";
  words.resize(200);
  write("L.TXT", words + "\r\n");
  s_->layout.leftMargin = 0;
  s_->layout.rightMargin = 60;
  loadFile(*s_, FileKind::Document, "L.TXT", 1, 1);
  ASSERT_GE(s_->text.lineCount(), 5);
  std::string joined;
  for (int32_t n = 1; n < s_->text.lineCount(); ++n) {
    EXPECT_LE(s_->text.length(n), 60) << n;
    joined += s_->text.line(n);
  }
  std::string expect;
  for (char c : words)
    if (c != ' ') expect += c;
  std::string got;
  for (char c : joined)
    if (c != ' ') got += c;
  EXPECT_EQ(got, expect);
}

// Lines are re-broken while they are read; the text must come out as if
// they had been read first and re-broken afterwards.
TEST_F(LoaderTest, LinesAreReBrokenAtTheMargins) {
  const struct {
    const char* what;
    std::string bytes;
    Lines text;
  } cases[] = {
      {"overflow goes to the next line", "aaaa bbbb cccc\r\ndddd\r\n", {"aaaa bbbb", "cccc dddd", ""}},
      {"a paragraph end gets a line", "aaaa bbbb cccc\r\n\r\nx\r\n", {"aaaa bbbb", "cccc", "", "x", ""}},
      {"a line of blanks counts as empty", "aaaa bbbb cc\r\n   \r\nx\r\n", {"aaaa bbbb", "cc", "", "x", ""}},
      {"blanks at the end of the receiving line go", "aaaa bbbb cc\r\ndd   \r\n", {"aaaa bbbb", "cc dd", ""}},
      {"words left at the end of the file", "aaaa bbbb cccc dddd eeee\r\n",
       {"aaaa bbbb", "cccc dddd", "eeee", ""}},
      {"a long line before an empty one makes several", "aaaa bbbb cccc dddd eeee ffff\r\n\r\nx",
       {"aaaa bbbb", "cccc dddd", "eeee ffff", "", "x", ""}},
      {"a word without blank is cut at the width", "abcdefghijklmnopqrstu\r\nx\r\n",
       {"abcdefghij", "klmnopqrst", "u x", ""}},
      {"a blank just past the width breaks there", "aaaa bbbbb cc\r\n", {"aaaa bbbbb", "cc", ""}},
      {"only a blank past the width", "aaaa bbbbb \r\n", {"aaaa bbbbb", "", ""}},
      // A host file's long line is shown in pieces that end softly, every
      // byte kept: the next line takes nothing from it.
      {"a file written on Linux", "aaaa bbbb cccc\nx\n", {"aaaa bbbb ", "cccc", "x", ""}},
      {"the layout line's margins", "REM @@@,0,20,0,60,1,1\r\naaaa bbbb cccc dddd eeee\r\n",
       {"aaaa bbbb cccc dddd", "eeee", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write("R.TXT", c.bytes);
    s_->layout.leftMargin = 0;
    s_->layout.rightMargin = 10;
    loadFile(*s_, FileKind::Document, "R.TXT", 1, 1);
    EXPECT_EQ(text(), c.text);
    EXPECT_EQ(backend_.beeps, 0);
  }
}

// Random texts, read as a block behind some lines, with a memory budget and
// a line limit that may run short: the same text, line count and error
// boxes as reading the lines unbroken and re-breaking them afterwards.
TEST_F(LoaderTest, ReBreakingWhileReadingMatchesReBreakingAfterwards) {
  struct Editor {
    explicit Editor(const MachineSetup& setup) : machine(backend, setup), s(machine) {}
    HeadlessBackend backend;
    Machine machine;
    EditorState s;
  };
  std::mt19937 random(4711);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    std::string bytes;
    // Now and then more than the first piece the file is read in.
    const int fileLines = round % 40 == 0 ? 8000 : pick(30);
    const int longest = pick(3) == 0 ? 120 : 30;
    const bool lfOnly = pick(6) == 0;
    for (int n = 0; n < fileLines; ++n) {
      std::string line(static_cast<size_t>(pick(4) == 0 ? 0 : pick(longest)), 'a');
      for (char& ch : line) ch = "ab  "[pick(4)];
      if (pick(6) == 0) line = std::string(static_cast<size_t>(pick(4)), ' ') + line;
      bytes += line + (lfOnly ? "\n" : "\r\n");
    }
    if (pick(3) == 0 && !bytes.empty()) bytes.pop_back();  // no line end at the end
    write("Z.TXT", bytes);
    const int lm = pick(4);
    const int rm = lm + 1 + pick(40);
    const int32_t maxLines = pick(3) == 0 ? 5 + pick(40) + fileLines * pick(3) / 2 : 10000;
    const int textBefore = pick(3);
    const bool lineBehindText = pick(5) == 0;
    const int64_t spare = pick(3) == 0   ? 15000 + pick(3000)
                          : pick(2) == 0 ? 15000 + static_cast<int64_t>(bytes.size()) +
                                               TextBuffer::kLineOverhead * fileLines * (80 + pick(40)) / 100
                                         : int64_t{64} << 20;

    Editor want(setup_), got(setup_);
    for (Editor* e : {&want, &got}) {
      ASSERT_EQ(e->machine.drives.selectDrive('D'), 0);
      e->s.text.reset(maxLines);
      for (int n = 1; n <= textBefore; ++n) e->s.text.setLine(n, "vorher");
      e->s.text.extendTo(textBefore + 1);
      if (lineBehindText) e->s.text.setLine(textBefore + 3, "dahinter");
      e->machine.textBudget = e->s.text.bytesUsed() + spare;
      e->backend.setScript(parseKeyScript("Enter Enter Enter"));
      e->s.layout.leftMargin = lm;
      e->s.layout.rightMargin = rm;
    }
    // Every line stored until memory or lines run out (that shows a box),
    // then all of them re-broken.
    const int32_t first = textBefore + 1;
    Lines lines = splitDocumentLines(bytes);
    if (lines.empty()) lines.push_back("");
    Document& b = want.s.text;
    int32_t index = first;
    int boxes = 0;
    bool refused = false;
    for (const std::string& line : lines) {
      if (index > maxLines) {
        refused = true;
        break;
      }
      b.setLine(index, line);
      if (!b.roomFor(0, 0, Document::Keep::reserve)) {
        refused = true;
        break;
      }
      ++index;
    }
    int32_t linesRead = index - first;
    if (refused) {
      // A block that does not fit is taken back whole, which is said once.
      ++boxes;
      for (int32_t n = first; n <= index && n <= b.capacity(); ++n) b.setLine(n, "");
      linesRead = 0;
    } else {
      b.extendTo(std::clamp(index, 1, maxLines));
      int32_t from = first;
      reflowLines(want.s, b, lm, rm, from);
    }

    EXPECT_EQ(loadFile(got.s, FileKind::Block, "D:\\Z.TXT", first, first), linesRead);
    EXPECT_EQ(got.s.text.lineCount(), b.lineCount());
    Lines gotText, wantText;
    for (int32_t n = 1; n <= b.lineCount() + 3; ++n) {
      gotText.push_back(got.s.text.line(n));
      wantText.push_back(b.line(n));
    }
    EXPECT_EQ(gotText, wantText);
    EXPECT_EQ(got.s.text.bytesUsed(), b.bytesUsed());
    EXPECT_EQ(got.backend.beeps, boxes + want.backend.beeps);
  }
}

// The file is read once, its line ends and encoding decided on the way;
// what its end decides holds for the lines read long before, which are
// read again where it changes them. Each text has CR LF lines of more than
// one read piece (64 KB) between its front and its back; the lines must be
// those of the whole file's decision, re-broken at the width as always.
TEST_F(LoaderTest, DecisionsOfTheWholeFileHoldForItsFirstLines) {
  std::string filler;
  for (int n = 0; filler.size() < 80000; ++n) filler += "Zeile " + std::to_string(n) + " mit etwas Text\r\n";
  // A CR as the last byte of the first piece, then what follows it.
  auto crAtPieceEnd = [](const std::string& after) {
    std::string front;
    while (front.size() < 65000) front += "vorne\r\n";
    front += std::string(65535 - front.size(), 'x');
    return front + "\r" + after;
  };
  const std::string umlauts = "gr\xC3\xBC\xC3\x9F" "e\r\n";  // grüße
  // 76 characters and an ä: longer than the width only as CP437 bytes.
  const std::string nearlyFull = std::string(60, 'w') + " wort wort wor \xC3\xA4\xC3\xA4\r\n\r\n";
  const struct {
    const char* what;
    std::string front, back;
    TextEncoding encoding;
    std::string lineEnd;  // what a save writes
    bool once;            // read in one pass
    bool notice = false;  // of characters that cannot be shown
    std::string written = {};  // the block written out, when not the UTF-8 of shown
  } cases[] = {
      {"all CR LF", "a\r\n", "z\r\n", TextEncoding::Cp437, "\r\n", true},
      // Plain ASCII read by the LF rule takes typed characters in UTF-8.
      {"a lone LF at the end: LF rule from the start", "a\r\n", "y\nz\r\n", TextEncoding::Utf8, "\r\n", true},
      {"a lone CR, no lone LF: it ends a line", "a\rb\r\n", "z\r\n", TextEncoding::Cp437, "\r\n", true},
      {"a lone CR, then a lone LF: the CR is text", "a\rb\r\n", "y\nz", TextEncoding::Utf8, "\r\n", false},
      {"a CR as the last byte, a lone LF before it", "a\r\n", "y\nz\r", TextEncoding::Utf8, "\r\n", true},
      {"Ctrl-Z ends a DOS text", "a\x1A" "b\r\n", "z\r\n", TextEncoding::Cp437, "\r\n", true},
      {"Ctrl-Z, then a lone LF: it is text", "a\x1A" "b\r\n", "y\nz\r\n", TextEncoding::Utf8, "\r\n", false},
      {"UTF-8 throughout", umlauts, umlauts, TextEncoding::Utf8, "\r\n", true},
      // More bytes that are no UTF-8 than characters that are: CP437.
      {"UTF-8, then CP437 text", umlauts, "gr\x81n \x84\x94\r\n", TextEncoding::Cp437, "\r\n", false},
      // A stray byte in a UTF-8 text is kept as it is.
      {"UTF-8, then a stray byte", umlauts, "gr\x81n\r\n", TextEncoding::Utf8, "\r\n", true, true},
      {"UTF-8, then a character without CP437", umlauts, "5 \xE2\x82\xAC\r\n", TextEncoding::Utf8, "\r\n", true},
      {"UTF-8, cut short at the end", umlauts, "\xC3", TextEncoding::Utf8, "\r\n", true, true},
      {"ASCII, then UTF-8", "a\r\n", umlauts, TextEncoding::Utf8, "\r\n", true},
      {"CP437 from the start", "gr\x81n \x84\x94\r\n", umlauts, TextEncoding::Cp437, "\r\n", true},
      {"a line that fits as UTF-8", nearlyFull, "z\r\n", TextEncoding::Utf8, "\r\n", true},
      {"the same line, CP437 after all", nearlyFull, "gr\x81n \x84\x94\r\n", TextEncoding::Cp437, "\r\n", false},
      {"lone CR at the end of a piece, a lone LF later", crAtPieceEnd("q\r\n"), "y\nz", TextEncoding::Utf8,
       "\r\n", false},
      {"CR LF across two pieces, a lone LF later", crAtPieceEnd("\nq\r\n"), "y\nz", TextEncoding::Utf8, "\r\n",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = c.front + filler + c.back;
    write("GANZ.TXT", bytes);
    int reads = 0;
    machine_->drives.injectFault = [&](HostCall call) {
      if (call == HostCall::Read) ++reads;
      return 0;
    };
    s_->text.reset(50000);
    s_->layout.leftMargin = 0;
    s_->layout.rightMargin = 78;
    // The hint that some characters cannot be shown waits for a key.
    keys(c.notice ? "Esc" : "");
    loadFile(*s_, FileKind::Document, "GANZ.TXT", 1, 1);
    machine_->drives.injectFault = nullptr;

    // The lines as the whole file decides them, re-broken afterwards.
    HostTextScan whole;
    whole.feed(bytes.data(), bytes.size());
    Lines lines = splitDocumentLines(bytes);
    EditorState want(*machine_);
    want.text.reset(50000);
    if (c.encoding == TextEncoding::Utf8) {
      want.text.charset().useUnicode();
      Utf8LineDecoder decoder(want.text.charset(), false);
      for (std::string& l : lines) l = std::string(decoder.decode(l).value());
    }
    for (size_t i = 0; i < lines.size(); ++i) want.text.setLine(static_cast<int32_t>(i + 1), lines[i]);
    want.text.extendTo(static_cast<int32_t>(lines.size()) + 1);
    int32_t from = 1;
    reflowLines(want, want.text, 0, 78, from);
    const int32_t count = want.text.lineCount();
    Lines wanted;
    for (int32_t n = 1; n <= count; ++n) wanted.push_back(want.text.line(n));

    EXPECT_EQ(text(), wanted);
    EXPECT_EQ(s_->doc.encoding, c.encoding);
    EXPECT_FALSE(s_->text.utf8Sequences());
    EXPECT_EQ(s_->doc.lineEnd, c.lineEnd);
    EXPECT_FALSE(s_->doc.partlyLoaded);
    const int pieces = static_cast<int>((bytes.size() + 65535) / 65536);
    if (c.once) EXPECT_EQ(reads, pieces + 1);
    else EXPECT_GT(reads, pieces + 1);
  }
}

// A line of megabytes is broken in time proportional to its length, both
// while it is read and afterwards (a protected file is deciphered first).
TEST_F(LoaderTest, AHugeLineIsBrokenQuickly) {
  std::string huge;
  while (huge.size() < (size_t{8} << 20)) huge += "Wort" + std::to_string(huge.size() % 997) + " ";
  huge.pop_back();
  std::string words;
  for (char c : huge)
    if (c != ' ') words += c;
  for (const bool protect : {false, true}) {
    SCOPED_TRACE(protect);
    write("H.TXT", protect ? protectedFile("abc", {huge}) : huge + "\r\n");
    s_->text.reset(1 << 20);
    s_->carried.documentPassword = protect ? "abc" : "";
    s_->layout.leftMargin = 0;
    s_->layout.rightMargin = 60;
    const auto start = std::chrono::steady_clock::now();
    loadFile(*s_, FileKind::Document, "H.TXT", 1, 1);
    // Linear time takes seconds here even under the sanitizers on a busy
    // machine; a quadratic break of 8 MB would take hours, so the bound is
    // generous to stay clear of the machine's load.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
    std::string got;
    bool fits = true;
    for (int32_t n = 1; n <= s_->text.lineCount(); ++n) {
      const std::string& line = s_->text.line(n);
      fits = fits && line.size() <= 60;
      for (char c : line)
        if (c != ' ') got += c;
    }
    EXPECT_TRUE(fits);
    EXPECT_EQ(got, words);
  }
}

// A line handed to the writer in parts, however they are cut, gives the
// lines it gives when handed over whole: random texts, widths and cuts.
TEST(ReflowingWriter, PartsGiveTheLinesOfTheWholeLine) {
  std::mt19937 random(815);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const int width = 1 + pick(30);
    std::vector<std::string> lines(static_cast<size_t>(1 + pick(8)));
    for (std::string& l : lines) {
      l.assign(static_cast<size_t>(pick(3) == 0 ? pick(400) : pick(40)), 'a');
      // Runs of blanks now and then, and lines of blanks alone.
      const int blanks = pick(4);
      for (char& ch : l) ch = blanks == 0 ? "ab "[pick(3)] : blanks == 1 ? "a    "[pick(5)] : "ab  "[pick(4)];
      if (pick(8) == 0) l.assign(static_cast<size_t>(pick(100)), ' ');
    }
    TextBuffer whole, parts;
    whole.reset(10000);
    parts.reset(10000);
    ReflowingWriter a(whole, width, 1), b(parts, width, 1);
    for (const std::string& l : lines) {
      a.add(l);
      if (l.size() < 2) {
        b.add(l);
        continue;
      }
      for (size_t at = 0; at < l.size();) {
        const size_t n = std::min(l.size() - at, static_cast<size_t>(1 + pick(60)));
        b.addPart(std::string_view(l).substr(at, n));
        at += n;
      }
      b.endLine();
    }
    a.finish();
    b.finish();
    ASSERT_EQ(b.nextLine(), a.nextLine());
    EXPECT_EQ(b.insertedLines(), a.insertedLines());
    EXPECT_EQ(b.growthBound(), a.growthBound());
    for (int32_t n = 1; n < a.nextLine(); ++n) ASSERT_EQ(parts.lineCopy(n), whole.lineCopy(n)) << n;
  }
}

// A line of hundreds of kilobytes comes in parts, read piece by piece:
// a DOS document gets the lines it gets when its lines are read whole and
// re-broken afterwards, and a host file the pieces of the line, saved as
// the one line it was.
TEST_F(LoaderTest, ALineAcrossManyPiecesIsBrokenAsIfReadWhole) {
  std::string words;
  for (int k = 0; words.size() < 300000; ++k) words += "Wort" + std::to_string(k % 997) + (k % 13 == 0 ? "   " : " ");
  const std::string noBlank(200000, 'x');
  const struct {
    const char* what;
    std::vector<std::string> lines;
  } cases[] = {
      {"words, then short lines", {words, "danach kommt mehr", "", "x"}},
      {"words, then a long line", {words + "  ", "und noch eine Zeile mit vielen Worten darin"}},
      {"one word", {noBlank, "y"}},
      {"blanks at the end", {"Anfang " + std::string(200000, ' '), "z"}},
      {"two long lines", {words, words}},
  };
  for (const auto& c : cases)
    for (const int width : {7, 40, 78}) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(width));
      std::string bytes;
      for (const std::string& l : c.lines) bytes += l + "\r\n";
      write("LANG.TXT", bytes);
      s_->text.reset(200000);
      s_->layout.leftMargin = 0;
      s_->layout.rightMargin = width;
      loadFile(*s_, FileKind::Document, "LANG.TXT", 1, 1);

      EditorState want(*machine_);
      want.text.reset(200000);
      for (size_t i = 0; i < c.lines.size(); ++i) want.text.setLine(static_cast<int32_t>(i + 1), c.lines[i]);
      want.text.extendTo(static_cast<int32_t>(c.lines.size()) + 1);
      int32_t from = 1;
      reflowLines(want, want.text, 0, width, from);
      ASSERT_EQ(s_->text.lineCount(), want.text.lineCount());
      for (int32_t n = 1; n <= want.text.lineCount(); ++n) ASSERT_EQ(s_->text.line(n), want.text.line(n)) << n;

      // The same lines in a file from Linux: pieces, and the file again.
      std::string host;
      for (const std::string& l : c.lines) host += l + "\n";
      write("lang.txt", host);
      s_->text.reset(200000);
      s_->layout.rightMargin = width;
      loadFile(*s_, FileKind::Document, "lang.txt", 1, 1);
      std::string joined;
      for (int32_t n = 1; n <= s_->text.lineCount(); ++n) {
        ASSERT_LE(s_->text.length(n), width) << n;
        joined += s_->text.line(n);
        if (!s_->text.softEnd(n) && n < s_->text.lineCount()) joined += "\n";
      }
      EXPECT_TRUE(joined == host) << "the pieces do not give the file back";
    }
}

TEST_F(LoaderTest, MissingFileKeepsTheDocument) {
  s_->text.setLine(1, "bleibt");
  s_->carried.loadName = "FEHLT.TXT";
  keys("Enter");
  EXPECT_EQ(loadFile(*s_, FileKind::Document, "FEHLT.TXT", 1, 1), 0);
  EXPECT_EQ(s_->text.line(1), "bleibt");
  EXPECT_TRUE(s_->carried.loadName.empty());
  EXPECT_EQ(backend_.beeps, 1);  // the error box
}

// Runs load on a thread of its own and says whether it came back within
// the bound. A load that waits on the pipe instead is let go by writers
// that open and close it, so that the test ends either way.
bool returnsAtOnce(const std::function<void()>& load, const std::string& fifo) {
  std::future<void> done = std::async(std::launch::async, load);
  if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return true;
  while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }
  return false;
}

TEST_F(LoaderTest, PipesAndDevicesAreNoDocuments) {
  const std::string fifo = root_ + "/ROHR.TXT";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const struct {
    const char* name;
    FileKind kind;
    const char* message;
  } cases[] = {
      {"D:\\ROHR.TXT", FileKind::Document, "Diese Datei finde ich nicht"},
      {"D:\\ROHR.TXT", FileKind::Block, "Diese Datei finde ich nicht"},
      {"C:\\dev\\zero", FileKind::Document, "Diese Datei finde ich nicht"},
      {"C:\\dev\\tty", FileKind::Document, "Diese Datei finde ich nicht"},
      {"D:\\TEXTE.", FileKind::Document, "Zugriff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + kindLabel(c.kind));
    s_->text.reset(1000);
    s_->text.setLine(1, "bleibt");
    const int beepsBefore = backend_.beeps;
    keys("Enter");
    int32_t read = -1;
    ASSERT_TRUE(returnsAtOnce([&] { read = loadFile(*s_, c.kind, c.name, 1, 1); }, fifo));
    EXPECT_EQ(read, 0);
    EXPECT_EQ(s_->text.line(1), "bleibt");
    EXPECT_EQ(backend_.beeps, beepsBefore + 1);  // one error box
    bool said = false;
    for (int row = 1; row <= 25; ++row) said = said || shownRow(row).find(c.message) != std::string::npos;
    EXPECT_TRUE(said);
  }
  // The check of the load dialog, and the reading of the helpers, refuse
  // it as well, without waiting for a writer.
  int rc = -1;
  ASSERT_TRUE(returnsAtOnce([&] { rc = checkReadable(machine_->drives, "D:\\ROHR.TXT"); }, fifo));
  EXPECT_EQ(rc, 53);
  Lines lines;
  ASSERT_TRUE(returnsAtOnce([&] { rc = readTextLines(machine_->drives, "D:\\ROHR.TXT", lines); }, fifo));
  EXPECT_EQ(rc, 53);
}

// Bytes of the process at their peak since the last reset; -1 when the
// system does not tell.
long long peakResidentBytes() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  return -1;
}

bool resetPeakResident() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5"); }

TEST_F(LoaderTest, OneEndlessLineStaysInTheBudget) {
  // 128 MB without a line end, on the disk as a hole: a line read whole
  // before the budget is looked at would take all of it.
  const long long size = 128ll << 20;
  for (const bool document : {true, false}) {
    SCOPED_TRACE(document ? "document" : "block");
    write("NULL.TXT", "Anfang ");
    ASSERT_EQ(::truncate((root_ + "/NULL.TXT").c_str(), size), 0);
    s_->text.reset(1000);
    s_->text.extendTo(1);
    machine_->textBudget = int64_t{1} << 20;
    keys("Enter Enter Enter");
    const bool peakKnown = resetPeakResident() && peakResidentBytes() > 0;
    const long long before = peakResidentBytes();
    const auto start = std::chrono::steady_clock::now();
    loadFile(*s_, document ? FileKind::Document : FileKind::Block, "NULL.TXT", document ? 1 : 2, document ? 1 : 2);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    if (peakKnown) {
      EXPECT_LT(peakResidentBytes() - before, 48ll << 20);
    }
    EXPECT_LE(s_->text.bytesUsed(), machine_->textBudget + TextBuffer::kLineOverhead);
    bool said = false;
    for (int row = 1; row <= 25; ++row)
      said = said || shownRow(row).find(document ? "Der Text ist zu lang" : "Der Text w\x81rde zu lang") != std::string::npos;
    EXPECT_TRUE(said);
    if (document) {
      // What fitted is the text, cut; a save will ask before it replaces the file.
      EXPECT_EQ(s_->text.line(1).substr(0, 7), "Anfang ");
      EXPECT_GT(s_->text.line(1).size(), size_t{500} << 10);
      EXPECT_TRUE(s_->doc.partlyLoaded);
    } else {
      EXPECT_EQ(s_->text.lineCount(), 1);  // nothing went in
    }
  }
}

// A line of 16 MB is held once while it is read: the text and what a piece
// of the file takes, not the line gathered and copied on top.
TEST_F(LoaderTest, OneLongLineIsHeldOnce) {
  std::string line;
  for (int k = 0; line.size() < (size_t{16} << 20); ++k) line += "wort" + std::to_string(k % 89) + " ";
  for (const char* name : {"EINE.TXT", "eine zeile.txt"}) {
    SCOPED_TRACE(name);
    write(name, line + (name[0] == 'E' ? "\r\n" : "\n"));
    s_->text.reset(1 << 20);
    s_->layout.leftMargin = 0;
    s_->layout.rightMargin = 78;
    const bool peakKnown = resetPeakResident() && peakResidentBytes() > 0;
    const long long before = peakResidentBytes();
    loadFile(*s_, FileKind::Document, name, 1, 1);
    EXPECT_GT(s_->text.lineCount(), 200000);
    if (peakKnown) {
      EXPECT_LT(peakResidentBytes() - before, static_cast<long long>(line.size()) * 3 / 2);
    }
    s_->text.reset(1000);
  }
}

TEST(DocumentLines, LineLimitCutsTheLineAndEndsReading) {
  const struct {
    const char* what;
    std::vector<std::string> pieces;
    size_t limit;
    Lines lines;
    bool cut;
  } cases[] = {
      {"lines within the limit", {"ab\r\ncd", "ef\r\n"}, 4, {"ab", "cdef"}, false},
      {"over several pieces", {"abc", "def", "ghi\r\nnext\r\n"}, 5, {"abcde"}, true},
      {"within one piece", {"ab\r\nabcdefgh\r\nnext\r\n"}, 5, {"ab", "abcde"}, true},
      {"the last line without an end", {"ab\r\nabc", "def"}, 5, {"ab", "abcde"}, true},
      {"before the end code", {"abc", "defg\x1A"}, 5, {"abcde"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Lines got;
    DocumentLineSplitter split([&](std::string_view l) {
      got.emplace_back(l);
      return true;
    });
    split.limitLine(c.limit);
    for (const std::string& piece : c.pieces) split.feed(piece.data(), piece.size());
    split.finish();
    EXPECT_EQ(got, c.lines);
    EXPECT_EQ(split.cutLine(), c.cut);
  }
}

TEST_F(LoaderTest, MemoryAndLineLimits) {
  std::string bytes;
  for (int i = 0; i < 50; ++i) bytes += "Zeile " + std::to_string(i) + "\r\n";
  write("V.TXT", bytes);
  // A file with more lines than the text can hold says so, and saving it
  // over its file will ask first.
  s_->text.reset(10);
  keys("Enter");
  loadFile(*s_, FileKind::Document, "V.TXT", 1, 1);
  EXPECT_EQ(s_->text.lineCount(), 10);
  EXPECT_EQ(s_->text.line(10), "Zeile 9");
  EXPECT_NE(shownRow(18).find("Die Datei ist zu gro\xE1: nur 10 Zeilen geladen"), std::string::npos) << shownRow(18);
  EXPECT_TRUE(s_->doc.partlyLoaded);
  EXPECT_EQ(backend_.beeps, 1);

  // With the reserve nearly used up, reading stops after the line that
  // crossed it; that line stays the last one.
  s_->text.reset(1000);
  machine_->textBudget = 15000 + 3 * (TextBuffer::kLineOverhead + 7) + 1;
  keys("Enter Enter");  // the loader's box, then the re-breaking's
  loadFile(*s_, FileKind::Document, "V.TXT", 1, 1);
  EXPECT_EQ(s_->text.lineCount(), 4);
  EXPECT_EQ(s_->text.line(4), "Zeile 3");
  EXPECT_TRUE(s_->doc.partlyLoaded);
  EXPECT_EQ(backend_.beeps, 3);

  // A full text is re-broken only as far as it keeps every line; the
  // margins come from the layout line.
  const std::string a(9, 'a'), b(9, 'b'), c(9, 'c');
  const std::string ab = a + " " + b, ca = c + " " + a, bc = b + " " + c, abc = ab + " " + c;
  std::string para = "REM @@@,0,20,0,60,1,1\r\n";
  for (int i = 0; i < 12; ++i) para += abc + "\r\n";
  write("P.TXT", para);
  s_->text.reset(10);
  machine_->textBudget = int64_t{64} << 20;
  keys("Enter Enter");  // the file did not fit, nor its re-breaking
  loadFile(*s_, FileKind::Document, "P.TXT", 1, 1);
  const Lines full = {ab, ca, bc, ab, ca, bc, ab, ca, bc, abc + " " + abc + " " + abc + " " + abc};
  EXPECT_EQ(text(), full);
  EXPECT_EQ(s_->layout.rightMargin, 20);
  EXPECT_EQ(backend_.beeps, 5);

  // The line that crossed the reserve counts for the derived margins as the others do.
  std::string wide;
  for (int i = 0; i < 3; ++i) wide += std::string(30, 'a') + "\r\n";
  for (int i = 0; i < 5; ++i) wide += std::string(40, 'b') + "\r\n";
  write("W.TXT", wide);
  s_->text.reset(1000);
  s_->layout.leftMargin = 0;
  s_->layout.rightMargin = 78;
  machine_->textBudget = 15000 + 3 * (30 + 1 + TextBuffer::kRecordBytes) + 1;
  keys("Enter Enter");
  loadFile(*s_, FileKind::Document, "W.TXT", 1, 1);
  EXPECT_EQ(s_->text.lineCount(), 4);
  EXPECT_EQ(s_->text.line(4), std::string(40, 'b'));
  EXPECT_EQ(s_->layout.rightMargin, 40);
}

TEST_F(LoaderTest, NormaliseFileName) {
  const struct {
    const char* name;
    bool applyDefault;
    const char* result;
  } cases[] = {
      {"BRIEF", true, "BRIEF.ASC"},
      {"BRIEF", false, "BRIEF"},
      {"BRIEF.", true, "BRIEF"},
      {"BRIEF.TEXT", true, "BRIEF.TEX"},
      {"BRIEF.TXT", true, "BRIEF.TXT"},
      {"D:\\A.DIR\\BRIEF", true, "D:\\A.DIR\\BRIEF.ASC"},
      {"D:\\A.DIR\\BRIEF.", true, "D:\\A.DIR\\BRIEF"},
      {"D:BRIEF", true, "D:BRIEF.ASC"},
      {"X.LANG\\BRIEF.LANGE", true, "X.LANG\\BRIEF.LAN"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(normaliseFileName(*s_, c.name, c.applyDefault, 0, 0), c.result) << c.name;
  machine_->screen.printAt(7, 6, "alter Inhalt");
  normaliseFileName(*s_, "BRIEF.TEXT", true, 7, 6);
  EXPECT_EQ(machine_->screen.rowText(7).substr(5, 10), "BRIEF.TEX ");
}

TEST_F(LoaderTest, AdoptDocumentPath) {
  fs::create_directory(root_ + "/TEXTE/ALT");
  const struct {
    const char* docDir;
    const char* name;
    const char* result;
    const char* dir;
    const char* file;
    const char* current;
  } cases[] = {
      {"D:\\TEXTE", "BRIEF.TXT", "D:\\TEXTE\\BRIEF.TXT", "D:\\TEXTE", "BRIEF.TXT", "D:\\TEXTE"},
      // A relative path counts from the current directory, as when reading.
      {"D:\\TEXTE", "ALT\\A.TXT", "D:\\TEXTE\\ALT\\A.TXT", "D:\\TEXTE\\ALT", "A.TXT", "D:\\TEXTE\\ALT"},
      {"D:", "BRIEF.TXT", "D:\\BRIEF.TXT", "D:", "BRIEF.TXT", "D:\\"},
      {"D:\\TEXTE", "D:BRIEF.TXT", "D:\\TEXTE\\BRIEF.TXT", "D:\\TEXTE", "BRIEF.TXT", "D:\\TEXTE"},
      {"D:", "\\TEXTE\\ALT\\A.TXT", "D:\\TEXTE\\ALT\\A.TXT", "D:\\TEXTE\\ALT", "A.TXT", "D:\\TEXTE\\ALT"},
      {"D:", "TEXTE\\B.TXT", "D:\\TEXTE\\B.TXT", "D:\\TEXTE", "B.TXT", "D:\\TEXTE"},
      {"D:", "D:\\TEXTE\\ALT\\..\\C.TXT", "D:\\TEXTE\\C.TXT", "D:\\TEXTE", "C.TXT", "D:\\TEXTE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The document directory is the current one, as after every load.
    s_->doc.dir = c.docDir;
    ASSERT_EQ(machine_->drives.changeDirectory(std::string(c.docDir) + "\\"), 0);
    EXPECT_EQ(adoptDocumentPath(*s_, c.name), c.result);
    EXPECT_EQ(s_->doc.dir, c.dir);
    EXPECT_EQ(s_->doc.name, c.file);
    EXPECT_EQ(s_->doc.path, std::string(c.dir) + "\\" + c.file);
    EXPECT_EQ(machine_->drives.currentDirectory(), c.current);
  }
}

TEST_F(LoaderTest, ChangeToDirectoryOf) {
  fs::create_directory(root_ + "/TEXTE/ALT");
  const struct {
    const char* path;
    const char* current;
  } cases[] = {
      {"D:\\TEXTE\\ALT\\ORVELLED.DOC", "D:\\TEXTE\\ALT"},
      {"D:\\ORVELLED.DOC", "D:\\"},
      {"D:\\TEXTE\\A.DOC", "D:\\TEXTE"},
      // A backslash near the end does not count: the path names a file.
      {"D:\\TEXTE\\ALT\\", "D:\\TEXTE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(machine_->drives.changeDirectory("D:\\TEXTE\\ALT"), 0);
    changeToDirectoryOf(*s_, c.path);
    EXPECT_EQ(machine_->drives.currentDirectory(), c.current);
  }
}

// Hangs up as soon as the screen shows a text: the terminal is lost while a
// box waits for its key.
class HangUpAtTextBackend : public HeadlessBackend {
 public:
  std::string text;
  InputEvent poll(int timeoutMs) override {
    for (int row = 1; row <= 25 && !text.empty(); ++row) {
      std::string shown;
      for (int col = 1; col <= 80; ++col) shown += static_cast<char>(lastVideo.ch(row, col));
      if (shown.find(text) == std::string::npos) continue;
      InputEvent e;
      e.kind = InputEvent::Kind::Hangup;
      return e;
    }
    return HeadlessBackend::poll(timeoutMs);
  }
};

// A password typed behind a file name belongs to that file: a rescue copy
// written while the load dialog's boxes wait is protected as the document
// is, never with the typed password.
TEST(LoadDialogPassword, ARescueCopyOnTheWayKeepsTheDocumentsProtection) {
  const struct {
    const char* what;
    FileKind kind;
    const char* own;     // the document's password
    const char* keys;
    const char* hangUpAt;
  } cases[] = {
      {"block not found", FileKind::Block, "", "\"NOPE.TXT;geheim\" Enter", "finde ich nicht"},
      {"block not found, own password", FileKind::Block, "mein", "\"NOPE.TXT;geheim\" Enter", "finde ich nicht"},
      {"block with the wrong password", FileKind::Block, "", "\"B.TXT;falsch\" Enter", "ltiges Pa\xE1wort"},
      {"document not found", FileKind::Document, "", "n \"NOPE.TXT;geheim\" Enter", "finde ich nicht"},
      {"document not found, own password", FileKind::Document, "mein", "n \"NOPE.TXT;geheim\" Enter",
       "finde ich nicht"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing_fs::ScratchDir dir("loadpw");
    testing_fs::writeBytes(dir.path() + "/B.TXT", protectedFile("abc", {"Block"}));
    testing_editor::TestEditor<HangUpAtTextBackend> ed(testing_editor::mappedDrives("D=" + dir.path(), dir.path()));
    EditorState& s = ed.s;
    ed.plentyOfMemory();
    ed.margins(0, 78);
    ed.plainRuler();
    ed.setText({"Brief an Anna", ""});
    s.configRead = true;
    s.config.defaultExtension = ".ASC";
    s.doc.dir = "D:";
    s.doc.name = "BRIEF.TXT";
    s.doc.path = "D:\\BRIEF.TXT";
    s.text.setModified(true);
    s.layout.saveLayout = false;
    s.carried.documentPassword = c.own;
    ed.backend.text = c.hangUpAt;
    ed.backend.setScript(parseKeyScript(c.keys));
    EXPECT_THROW(rescueOnLostTerminal(s, [&] { loadDialog(s, c.kind, ""); }), ProgramEnd);
    EXPECT_EQ(s.carried.documentPassword, c.own);

    const std::string copy = testing_fs::readBytes(dir.path() + "/BRIEF.SAV");
    const std::string own = c.own;
    if (own.empty()) {
      EXPECT_EQ(copy, "Brief an Anna\r\n");
    } else {
      EXPECT_EQ(copy.substr(0, copy.find("\r\n")), "REM @@pw:" + passwordCheckValue(own));
      EXPECT_NE(copy.find(encryptLine("Brief an Anna", textKey(own))), std::string::npos);
    }
    const auto perms = fs::status(dir.path() + "/BRIEF.SAV").permissions();
    EXPECT_EQ((perms & fs::perms::owner_write) == fs::perms::none, !own.empty());
  }
}

// The block's password opens the block and nothing else.
TEST_F(LoaderTest, ProtectedBlockThroughTheDialogLeavesTheDocumentsPassword) {
  write("B.TXT", protectedFile("abc", {"eins", "zwei"}));
  s_->text.setLine(1, "Dokument");
  s_->text.extendTo(2);
  s_->carried.documentPassword = "mein";
  keys("\"B.TXT;abc\" Enter");
  loadDialog(*s_, FileKind::Block, "");
  EXPECT_EQ(text(), (Lines{"Dokument", "", "eins", "zwei", ""}));
  EXPECT_EQ(s_->carried.documentPassword, "mein");
}

}  // namespace
}  // namespace orv

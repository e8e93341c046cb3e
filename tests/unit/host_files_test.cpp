// Files from a Linux host: line ends, aliases, spellings, saves that must
// not lose text, and the questions that guard them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "core/control_flow.h"
#include "files/document_lines.h"
#include "files/loader.h"
#include "files/file_names.h"
#include "files/file_selector.h"
#include "files/saver.h"
#include "platform/disk/dir_listing.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/key_notation.h"
#include "platform/machine/machine.h"
#include "scratch_fs.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using testing_fs::readBytes;
using testing_fs::writeBytes;

TEST(HostText, LineEndsFromTheWholeFile) {
  const struct {
    std::string bytes;
    Lines lines;
    std::string saved;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}, "\r\n"},
      {"a\nb\n", {"a", "b"}, "\n"},
      // One CR LF line does not make a Linux file a DOS one ...
      {"a\r\nb\nc\n", {"a", "b", "c"}, "\n"},
      // ... nor one LF line a DOS file a Linux one; it saves as most lines were.
      {"a\r\nb\r\nc\n", {"a", "b", "c"}, "\r\n"},
      {"a\r\nb\n", {"a", "b"}, "\r\n"},
      // With the CR rule a lone CR ends a line; with the LF rule it is text.
      {"a\rb\r\n", {"a", "b"}, "\r\n"},
      {"a\rb\n", {"a\rb"}, "\n"},
      {"", {}, "\r\n"},
      {"ohne Zeilenende", {"ohne Zeilenende"}, "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    EXPECT_EQ(splitDocumentLines(c.bytes), c.lines);
    HostTextScan scan;
    // Fed in single bytes: a CR and its LF in different pieces.
    for (char ch : c.bytes) scan.feed(&ch, 1);
    EXPECT_EQ(scan.savedLineEnd(), c.saved);
  }
}

TEST(HostText, Utf8Detection) {
  const struct {
    std::string bytes;
    TextEncoding encoding;
  } cases[] = {
      {"plain ASCII\n", TextEncoding::Cp437},
      {"gr\xC3\xBC\xC3\x9F" "e \xC2\xA7 3\n", TextEncoding::Utf8},          // grüße § 3
      {"Preis 5 \xE2\x82\xAC\n", TextEncoding::Utf8Foreign},                  // €
      {"\xE6\x97\xA5\xE6\x9C\xAC\n", TextEncoding::Utf8Foreign},             // 日本
      {"gr\x81\xE1" "e\r\n", TextEncoding::Cp437},                            // CP437 bytes
      {"\xC3\n", TextEncoding::Cp437},                                        // cut short
      {"\xC0\xAF\n", TextEncoding::Cp437},                                    // overlong
      {"\xC3\xA4 and a raw \x15\n", TextEncoding::Utf8Foreign},              // 21 is no §
      // A byte order mark makes a file UTF-8; only at the start is it one.
      {"\xEF\xBB\xBFplain ASCII\n", TextEncoding::Utf8},
      {"\xEF\xBB\xBFgr\xC3\xBC\xC3\x9F" "e\n", TextEncoding::Utf8},
      {"a\xEF\xBB\xBF\n", TextEncoding::Utf8Foreign},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    HostTextScan scan;
    for (char ch : c.bytes) scan.feed(&ch, 1);
    EXPECT_EQ(scan.encoding(), c.encoding);
    EXPECT_EQ(scan.hasBom(), c.bytes.rfind("\xEF\xBB\xBF", 0) == 0);
  }
  const std::string line = "gr\xC3\xBC\xC3\x9F" "e \xC2\xA7 3\t\xE2\x95\x94";  // grüße § 3 TAB ╔
  const std::string cp = utf8LineToCp437(line);
  EXPECT_EQ(cp, "gr\x81\xE1" "e \x15 3\t\xC9");
  EXPECT_EQ(cp437LineToUtf8(cp), line);
  // With a counter, each character without a code becomes one "?" and is
  // counted, an invalid byte too; without one, an invalid byte stays.
  const struct {
    std::string utf8, replaced;
    int64_t count;
  } noCode[] = {
      {"\xE2\x82\xAC\xC3\xA4", "?\x84", 1},
      {"a\xF0\x9F\x98\x80 b \xE2\x82\xAC", "a? b ?", 2},
      {"x\xFFy", "x?y", 1},
      {"gr\xC3\xBC\xC3\x9F" "e", "gr\x81\xE1" "e", 0},
  };
  for (const auto& c : noCode) {
    SCOPED_TRACE(::testing::PrintToString(c.utf8));
    int64_t count = 0;
    EXPECT_EQ(utf8LineToCp437(c.utf8, &count), c.replaced);
    EXPECT_EQ(count, c.count);
    if (c.count == 0) {
      EXPECT_EQ(utf8LineToCp437(c.utf8), c.replaced);
    }
  }
  EXPECT_EQ(utf8LineToCp437("x\xFFy"), "x\xFFy");
  // A foreign file keeps its sequences; a typed ä is written as UTF-8.
  EXPECT_EQ(mendedUtf8Line("\xE2\x82\xAC \x84"), "\xE2\x82\xAC \xC3\xA4");
}

// A UTF-8 text is edited as characters when its UTF-8 characters beyond
// ASCII outnumber the bytes that belong to none; a CP437 text has hardly
// any of the first.
TEST(HostText, Utf8TextsByTheirMajority) {
  const struct {
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"plain ASCII\n", false},
      {"\xEF\xBB\xBFplain ASCII\n", true},
      {"5 \xE2\x82\xAC f\xC3\xBCr\n", true},
      {"caf\xE9 \xC3\xA4\xC3\xB6\n", true},  // one stray byte
      {"gr\x81\xE1" "e aus K\x94ln\r\n", false},
      {"\xC3\xA4 und \x84\n", false},  // as many of each
      {"\xC3\xA4\xC3\xB6\xE2\x82", true},  // cut short at the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    HostTextScan scan;
    for (char ch : c.bytes) scan.feed(&ch, 1);
    EXPECT_EQ(scan.readsAsUtf8(), c.utf8);
  }
  // Decoded, a character is one code, a stray byte one that keeps it; a
  // line of plain ASCII is passed as it is.
  CharSet cs;
  cs.useUnicode();
  Utf8LineDecoder decoder(cs, false);
  const std::string plain = "nur ASCII";
  EXPECT_EQ(decoder.decode(plain)->data(), plain.data());
  const std::string line = "\xE2\x80\x9Eja\xE2\x80\x9C \xFF \xC3\xBC\t\x01";
  const std::string codes(decoder.decode(line).value());
  ASSERT_EQ(codes.size(), 10u);
  EXPECT_EQ(cs.charOf(static_cast<uint8_t>(codes[0])), U'„');
  EXPECT_EQ(codes.substr(1, 2), "ja");
  EXPECT_EQ(codes.substr(7, 2), "\x81\t");
  EXPECT_TRUE(cs.isPlaceholder(static_cast<uint8_t>(codes[5])));
  EXPECT_TRUE(cs.isPlaceholder(static_cast<uint8_t>(codes[9])));
  EXPECT_TRUE(decoder.placeholders());
  std::string back;
  CodeBytes(cs).append(back, codes);
  EXPECT_EQ(back, line);
  // A full page: a strict decoder gives up, a lenient one puts "?".
  std::string many;
  for (char32_t ch = U'\u4E00'; ch < U'\u4E00' + 300; ++ch) many += encodeUtf8(ch);
  EXPECT_FALSE(Utf8LineDecoder(cs, false).decode(many));
  CharSet other;
  other.useUnicode();
  Utf8LineDecoder lenient(other, true);
  const std::string got(lenient.decode(many).value());
  EXPECT_EQ(got.size(), 300u);
  EXPECT_GT(lenient.replaced(), 0);
  EXPECT_EQ(static_cast<int64_t>(std::count(got.begin(), got.end(), '?')), lenient.replaced());
}

// Every code that goes out as UTF-8, at the start of a line, inside a long
// run of plain characters and at its end, comes back as itself; the rest
// of the line stays in place.
TEST(HostText, EveryCodeSurvivesTheWayBack) {
  for (int c = 0; c < 256; ++c) {
    if (c != 20 && c != 21 && c < 128) continue;
    SCOPED_TRACE(c);
    const char ch = static_cast<char>(c);
    const std::string line = std::string(1, ch) + "eine Zeile mit " + ch + " in der Mitte und am Ende " + ch;
    const std::string utf8 = cp437LineToUtf8(line);
    EXPECT_EQ(utf8LineToCp437(utf8), line);
    // A foreign file's own sequence beside the typed code is left alone.
    std::string mended = "vorn ";
    appendMendedUtf8(mended, "\xE2\x82\xAC " + line);
    EXPECT_EQ(mended, "vorn \xE2\x82\xAC " + (c >= 128 ? utf8 : line));
  }
}

// The ordinary user tests run as, when the tests run as root: root may
// write where the user may not.
constexpr uid_t kOrdinaryUser = 65534;

// Runs check in a child process as an ordinary user (as the current user
// when that is one already) and gives its exit code.
int asOrdinaryUser(const std::function<int()>& check) {
  if (::geteuid() != 0) return check();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(kOrdinaryUser) != 0 || ::setuid(kOrdinaryUser) != 0) ::_exit(100);
    ::_exit(check());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

class HostFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    // An ordinary user must reach the directory too.
    ::chmod(root_.c_str(), 0777);
    start(root_);
  }

  // A fresh editor with D: on the scratch directory, started in cwd.
  void start(const std::string& cwd) {
    s_.reset();
    machine_.reset();
    backend_ = std::make_unique<HeadlessBackend>();
    MachineSetup setup;
    setup.environment["ORVELLED_DRIVES"] = "D=" + root_;
    setup.hostCwd = cwd;
    machine_ = std::make_unique<Machine>(*backend_, setup);
    machine_->textBudget = int64_t{64} << 20;
    machine_->drives.selectDrive('D');
    s_ = std::make_unique<EditorState>(*machine_);
    EditorState& s = *s_;
    s.text.reset(100000);
    s.configRead = true;
    s.config.defaultExtension = ".ASC";
    s.config.makeBackup = false;
    s.config.keepMarginOnPlainSave = false;
    s.layout.leftMargin = 0;
    s.layout.rightMargin = 78;
    s.layout.rulerLine = std::string(80, '~');
    s.doc.dir = "D:";
    s.doc.name = "NEU.ASC";
    s.carried.helpPath = "D:\\ORVELLED.DOC";
  }

  std::string host(const std::string& name) const { return root_ + "/" + name; }
  void keys(const std::string& script) { backend_->setScript(parseKeyScript(script)); }
  void load(const std::string& name) { loadFile(*s_, FileKind::Document, name, 1, 1); }
  void save() { saveDocument(*s_, 1, s_->text.lineCount(), FileKind::Document, s_->doc.path); }
  void edit(const std::string& firstLine) {
    s_->text.setLine(1, firstLine);
    s_->text.setModified(true);
  }
  std::string shownRow(int row) const {
    std::string out;
    for (int c = 1; c <= 80; ++c) out += static_cast<char>(backend_->lastVideo.ch(row, c));
    return out;
  }
  // Whether some key wait showed text (the screen at the last one, or the
  // question answered before it).
  bool asked(const std::string& text) const { return shownRow(18).find(text) != std::string::npos; }

  testing_fs::ScratchDir scratch_{"hostfiles"};
  const std::string root_ = scratch_.path();
  std::unique_ptr<HeadlessBackend> backend_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<EditorState> s_;
};

// Loading and saving again without a change gives the file back byte for
// byte, whatever its line ends and encoding; an edit keeps the file's ways.
TEST_F(HostFilesTest, UnchangedTextSavesBackByteForByte) {
  std::string longLinux;
  for (int i = 0; i < 3000; ++i) longLinux += "Zeile " + std::to_string(i) + " mit etwas Text\n";
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"Linux file", "eins\nzwei\n\ndrei\n"},
      {"DOS file", "eins\r\nzwei\r\n"},
      {"UTF-8 with umlauts", "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln \xC2\xA7 4\n\xE2\x95\x94\xE2\x95\x90\n"},
      {"UTF-8 with a euro sign", "5 \xE2\x82\xAC f\xC3\xBCr alle\n"},
      {"Linux file past the first 64 KB", longLinux},
      // With LF line ends a CR is a character, also as the last one of a line.
      {"Linux file with CRs in lines", "eins\rzwei\nende\r\r\nmehr\r\r\r\nletzte\n"},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e\r\nzwei\r\n"},
      {"ASCII with a byte order mark", "\xEF\xBB\xBF" "eins\nzwei\n"},
      {"a byte order mark and a euro sign", "\xEF\xBB\xBF" "5 \xE2\x82\xAC\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start(root_);
    writeBytes(host("t.txt"), c.bytes);
    keys("Enter");  // the note on characters that cannot be shown, if any
    load("D:\\t.txt");
    s_->text.setModified(true);
    save();
    EXPECT_EQ(readBytes(host("t.txt")), c.bytes);
  }

  // A Linux file with a CR LF line at its start and another far behind the
  // first piece: every LF ends a line, and a save writes LF throughout.
  start(root_);
  writeBytes(host("m.txt"), "kopf\r\n" + longLinux + "fuss\r\nende\n");
  load("D:\\m.txt");
  EXPECT_EQ(s_->text.lineCount(), 3000 + 4);
  EXPECT_EQ(s_->text.line(1), "kopf");
  EXPECT_EQ(s_->text.line(3002), "fuss");
  save();
  EXPECT_EQ(readBytes(host("m.txt")), "kopf\n" + longLinux + "fuss\nende\n");

  // The byte order mark is not shown as text, and a layout line behind it
  // is still one; typed umlauts go out in UTF-8 behind the mark.
  start(root_);
  writeBytes(host("b.txt"), "\xEF\xBB\xBFREM @@@,5,60,3,60,1,1\r\nGr\xC3\xBC\xC3\x9F" "e\r\n");
  load("D:\\b.txt");
  EXPECT_EQ(s_->text.line(1), "Gr\x81\xE1" "e");
  EXPECT_EQ(s_->layout.leftMargin, 5);
  edit("\x84");
  save();
  EXPECT_EQ(readBytes(host("b.txt")), "\xEF\xBB\xBFREM @@@,5,60,3,60,1,1\r\n\xC3\xA4\r\n");

  // Typed umlauts go into a UTF-8 file as UTF-8.
  start(root_);
  writeBytes(host("u.txt"), "M\xC3\xBCller\n");
  load("D:\\u.txt");
  EXPECT_EQ(s_->text.line(1), "M\x81ller");
  edit("M\x81ller \x84\xE1");
  save();
  EXPECT_EQ(readBytes(host("u.txt")), "M\xC3\xBCller \xC3\xA4\xC3\x9F\n");

  // So do they into a Linux file that was plain ASCII; a DOS file gets CP437.
  for (const char* lineEnd : {"\n", "\r\n"}) {
    start(root_);
    writeBytes(host("a.txt"), std::string("Mueller") + lineEnd);
    load("D:\\a.txt");
    edit("M\x81ller");
    save();
    EXPECT_EQ(readBytes(host("a.txt")), std::string(lineEnd)[0] == '\n' ? "M\xC3\xBCller\n" : "M\x81ller\r\n");
  }
}

// Load and F2 without an edit, as the shipped configuration has it (no
// margin kept on plain saves): the file comes back byte for byte. The name
// matters: BRIEF.TXT with CP437 and CR LF is a DOS document, whose common
// indentation becomes its margin and goes back on the save; in any other
// file it stays text.
TEST_F(HostFilesTest, UntouchedFilesSaveByteForByte) {
  // Lines longer than the width of 78: shown in pieces, saved whole.
  std::string csv;
  for (int row = 0; row < 40; ++row) {
    std::string line;
    for (int field = 0; line.size() < 99; ++field) line += std::to_string(row * 100 + field) + ";";
    line.resize(99);
    csv += line + "\n";
  }
  std::string longLine;
  while (longLine.size() < 10000) longLine += "Wort" + std::to_string(longLine.size() % 97) + " ";
  longLine.resize(10000);
  std::string binary = "\x7F" "ELF\x02\x01" + std::string(3000, '\0') + "\xFF\xFE\r\x1A" + std::string(2500, ' ') +
                       "\n" + std::string(4000, 'x') + "\x80\xC3 " + std::string(300, '\xFF') + "\n\n" +
                       std::string(200, ' ') + "Ende";
  const struct {
    const char* what;
    const char* name;
    std::string bytes;
    int leftMargin;       // after the load
    bool notice = false;  // some characters show as placeholders
  } cases[] = {
      {"Python with common indentation", "snippet.py", "    if a:\n        b()\n    c()\n", 0},
      {"LF, indented by a tab and blanks", "liste.txt", "\t  eins\n\t  zwei\n", 0},
      {"CR LF host file with indentation", "Langer Brief.txt", "     Sehr geehrte\r\n     Damen\r\n", 0},
      {"UTF-8 with indentation", "gruss.txt", "   Gr\xC3\xBC\xC3\x9F" "e\n   aus K\xC3\xB6ln\n", 0},
      {"DOS document with indentation", "BRIEF.TXT", "     Sehr geehrte\r\n        Damen\r\n", 5},
      {"DOS document, indented lines of blanks", "BRIEF.TXT", "   eins\r\n   \r\n     \r\n   zwei\r\n", 3},
      {"DOS document indented, no final line end", "BRIEF.TXT", "    eins\r\n    zwei", 4},
      {"layout line, indented text", "BRIEF.TXT", "REM @@@,5,70,3,60,1,1\r\n   eins\r\n", 5},
      {"LF without a final line end", "notiz.txt", "eins\nzwei", 0},
      {"CR LF without a final line end", "BRIEF.TXT", "eins\r\nzwei", 0},
      {"CP437 umlauts, no final line end", "BRIEF.TXT", "Gr\x81\xE1" "e\r\nM\x81ller", 0},
      {"UTF-8 without a final line end", "gruss.txt", "Gr\xC3\xBC\xC3\x9F" "e", 0},
      {"a byte order mark, no final line end", "bom.txt", "\xEF\xBB\xBF" "eins\r\nzwei", 0},
      {"one line end alone", "leer.txt", "\n", 0},
      {"empty", "LEER.TXT", "", 0},
      {"layout line alone", "BRIEF.TXT", "REM @@@,5,70,3,60,1,1\r\n", 5},
      {"Ctrl-Z ends a DOS file", "BRIEF.TXT", "eins\r\nzwei\r\n\x1A", 0},
      {"Ctrl-Z behind a line without its end", "BRIEF.TXT", "eins\r\nzwei\x1A", 0},
      {"records padded with Ctrl-Z", "BRIEF.TXT", "eins\r\n\x1A\x1A\x1A\x1A", 0},
      {"text behind a Ctrl-Z", "BRIEF.TXT", "eins\r\n\x1A" "alter Rest\r\nnoch mehr\r\n\x1A", 0},
      {"Ctrl-Z first", "BRIEF.TXT", "\x1A" "eins\r\n", 0},
      {"Ctrl-Z in a UTF-8 CR LF file", "gruss.txt", "Gr\xC3\xBC\xC3\x9F" "e\r\n\x1A" "M\xC3\xBCll\r\n", 0},
      {"Ctrl-Z inside an LF file is a character", "notiz.txt", "ein\x1A" "s\nzwei\n", 0},
      // UTF-8 with characters CP437 lacks, and what cannot be shown in a cell.
      {"UTF-8 letter, LF", "brief.txt", "Frau M\xC3\xBCller,\n\xE2\x80\x9E" "Angebot\xE2\x80\x9C \xE2\x80\x93 5 \xE2\x82\xAC \xE2\x80\xA6\n", 0},
      {"UTF-8 letter, CR LF, no final line end", "brief.txt", "\xE2\x80\x9Eja\xE2\x80\x9C \xE2\x80\x93 nein\r\n\xE2\x82\xAC", 0},
      {"UTF-8 letter with a byte order mark", "brief.txt", "\xEF\xBB\xBF\xE2\x80\x9Eja\xE2\x80\x9C\r\n\xC2\xA7 3 \xC2\xB6\r\n", 0},
      {"a Latin-1 byte in UTF-8", "brief.txt", "caf\xE9 \xE2\x80\x93 sonst \xC3\xA4\xC3\xB6\n", 0, true},
      {"UTF-8 cut short at the end", "brief.txt", "\xC3\xA4\xC3\xB6\xE2\x82", 0, true},
      {"lone continuation bytes", "brief.txt", "\xC3\xA4\xC3\xB6\xC3\xBC \x80\xBF\n", 0, true},
      {"wide characters", "brief.txt", "\xE6\x97\xA5\xE6\x9C\xAC und \xC3\xA4\n\xF0\x9F\x98\x80\n", 0, true},
      {"combining marks", "brief.txt", "e\xCC\x81 und a\xCC\x88\n", 0, true},
      {"control codes in UTF-8", "brief.txt", "a\x01" "b \xC3\xA4 \x7F \x15 \x14\n", 0, true},
      {"control codes in plain ASCII", "notiz.txt", "a\x01" "b\x7F\n", 0, true},
      // A UTF-8 text is no DOS document, a stray byte and an 8.3 name
      // notwithstanding: its long line is broken softly.
      {"long UTF-8 CR LF line with a stray byte", "BRIEF.TXT",
       "caf\xE9 \xC3\xA4\xC3\xB6 " + std::string(50, 'x') + " " + std::string(50, 'y') + "\r\nzwei\r\n", 0, true},
      {"Ctrl-Z in a UTF-8 CR LF file with a euro sign", "brief.txt", "5 \xE2\x82\xAC\r\n\x1A" "Rest \xE2\x82\xAC\r\n", 0},
      {"CSV of 99-character rows", "daten.csv", csv, 0},
      {"a line of 10 000 bytes", "lang.txt", "kurz\n" + longLine + "\nkurz\n", 0},
      {"a long last line without a line end", "eine lange Zeile.txt", longLine, 0},
      {"binary with long runs", "bild.bin", binary, 0},
      {"long lines in a CR LF host file", "Langer Brief.txt", longLine + "\r\n" + longLine + "\r\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start(root_);
    writeBytes(host(c.name), c.bytes);
    keys(c.notice ? "Enter" : "");
    load(std::string("D:\\") + c.name);
    EXPECT_EQ(asked("Die Datei hat Zeichen, die ich nicht zeigen kann"), c.notice) << shownRow(18);
    EXPECT_EQ(s_->layout.leftMargin, c.leftMargin);
    EXPECT_FALSE(s_->text.modified());
    // Long lines are shown in pieces no longer than the width.
    for (int32_t n = 1; n <= s_->text.lineCount(); ++n) ASSERT_LE(s_->text.length(n), 78) << n;
    save();
    EXPECT_EQ(readBytes(host(c.name)), c.bytes);
    EXPECT_EQ(backend_->beeps, 0);  // no error box (a question would end the empty key script)
    fs::remove(host(c.name));
  }

  // A host file's indentation is text: it is on the screen, and an edit
  // keeps it.
  start(root_);
  writeBytes(host("snippet.py"), "    if a:\n        b()\n");
  load("D:\\snippet.py");
  EXPECT_EQ(s_->text.line(1), "    if a:");
  s_->text.setLine(2, "        c()");
  s_->text.setModified(true);
  save();
  EXPECT_EQ(readBytes(host("snippet.py")), "    if a:\n        c()\n");

  // An edited file without a final line end still ends without one; text
  // behind a Ctrl-Z stays behind the edited text.
  start(root_);
  writeBytes(host("BRIEF.TXT"), "eins\r\nzwei\x1A" "Rest");
  load("D:\\BRIEF.TXT");
  edit("EINS");
  save();
  EXPECT_EQ(readBytes(host("BRIEF.TXT")), "EINS\r\nzwei\x1A" "Rest");
}

// A UTF-8 document holds a code a character: what fits a cell shows as
// itself, the rest as one placeholder cell each, and an edit elsewhere
// leaves their bytes as they were.
TEST_F(HostFilesTest, Utf8CharactersAreOneCodeEach) {
  const struct {
    std::string utf8;
    std::u32string shown;
  } cases[] = {
      {"\xE2\x80\x9E" "Angebot\xE2\x80\x9C \xE2\x80\x93 5 \xE2\x82\xAC \xE2\x80\xA6", U"„Angebot“ – 5 € …"},
      {"Gr\xC3\xBC\xC3\x9F" "e \xC2\xA7 3 \xCE\xB1\xE2\x95\x94", U"Grüße § 3 α╔"},
      {"caf\xE9 \xE6\x97\xA5 e\xCC\x81 \x01 \xC3\xA4", U"caf\uFFFD \uFFFD e\uFFFD \uFFFD ä"},
  };
  std::string file = "erste Zeile\n";
  for (const auto& c : cases) file += c.utf8 + "\n";
  writeBytes(host("u.txt"), file);
  keys("Enter");
  load("D:\\u.txt");
  const CharSet& cs = s_->text.charset();
  ASSERT_TRUE(cs.isUnicode());
  EXPECT_EQ(s_->doc.encoding, TextEncoding::Utf8);
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(k);
    std::u32string shown;
    for (char code : std::string(s_->text.line(static_cast<int32_t>(k) + 2))) shown += cs.glyphOf(static_cast<uint8_t>(code));
    EXPECT_EQ(shown, cases[k].shown);
  }
  // ü and ß keep their CP437 codes.
  EXPECT_EQ(std::string(s_->text.line(3)).substr(0, 5), "Gr\x81\xE1" "e");
  edit("neue Zeile \x84");
  save();
  EXPECT_EQ(readBytes(host("u.txt")), "neue Zeile \xC3\xA4" + file.substr(file.find('\n')));
}

// Bytes of the file that a save cannot write back are named in a question
// first: behind a Ctrl-Z when the text is saved enciphered (a reader of
// protected files takes code 26 as text) or when they were too many to
// keep. N leaves the file as it was; J writes the text alone, and the next
// save has nothing more to ask.
TEST_F(HostFilesTest, BytesBehindCtrlZThatCannotGoBackAreAskedFor) {
  const std::string bigRest(size_t{1} << 21, 'x');
  const struct {
    const char* what;
    std::string bytes;
    const char* password;
    std::string question;
  } cases[] = {
      {"enciphered", "eins\r\n\x1A" "Rest", "geheim", "5 Bytes nach Strg-Z gehen verloren - trotzdem speichern ?"},
      {"too many to keep", "eins\r\n\x1A" + bigRest, "",
       std::to_string(bigRest.size() + 1) + " Bytes nach Strg-Z gehen verloren - trotzdem speichern ?"},
  };
  for (const auto& c : cases) {
    for (const char* answer : {"N", "J"}) {
      SCOPED_TRACE(std::string(c.what) + " " + answer);
      start(root_);
      fs::remove(host("BRIEF.TXT"));  // the protected save before left it read-only
      writeBytes(host("BRIEF.TXT"), c.bytes);
      ASSERT_NO_THROW(load("D:\\BRIEF.TXT"));
      s_->carried.documentPassword = c.password;
      keys(answer);
      ASSERT_NO_THROW(save()) << shownRow(18);
      EXPECT_TRUE(asked(c.question)) << shownRow(18);
      if (std::string(answer) == "N") {
        EXPECT_EQ(readBytes(host("BRIEF.TXT")), c.bytes);
        continue;
      }
      EXPECT_EQ(readBytes(host("BRIEF.TXT")).find('\x1A'), std::string::npos);
      EXPECT_EQ(readBytes(host("BRIEF.TXT")).find("Rest"), std::string::npos);
      // A question would wait for a key the script does not have.
      keys("");
      EXPECT_NO_THROW(save());
    }
  }

  // A sealed file holds the bytes of a plain save: the rest goes in with
  // the text, unasked, and comes out again when the file is opened.
  start(root_);
  fs::remove(host("BRIEF.TXT"));
  machine_->sealIterations = 1000;
  s_->config.strongProtection = true;
  writeBytes(host("BRIEF.TXT"), "eins\r\n\x1A" "Rest");
  load("D:\\BRIEF.TXT");
  s_->carried.documentPassword = "geheim";
  keys("");
  ASSERT_NO_THROW(save());
  EXPECT_EQ(readBytes(host("BRIEF.TXT")).find("Rest"), std::string::npos);
  start(root_);
  machine_->sealIterations = 1000;
  loadFile(*s_, FileKind::Document, "D:\\BRIEF.TXT", 1, 1, "geheim");
  EXPECT_EQ(s_->text.line(1), "eins");
  EXPECT_EQ(s_->doc.tail, "\x1A" "Rest");
}

// A file that came in only in part: the question before saving over it
// names the bytes that stayed in the file, those behind the text loaded.
TEST_F(HostFilesTest, PartlyLoadedNamesTheBytesLeftInTheFile) {
  std::string many;
  for (int i = 0; i < 3000; ++i) many += "Zeile " + std::to_string(i) + " mit etwas Text\r\n";
  const struct {
    const char* what;
    std::string bytes;
    int32_t maxLines;
    int64_t budget;
  } cases[] = {
      {"too many lines", many, 10, int64_t{64} << 20},
      {"too little memory", many, 100000, 40000},
      {"one endless line", std::string(200000, 'x') + "\r\n", 100000, 40000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start(root_);
    s_->text.reset(c.maxLines);
    machine_->textBudget = c.budget;
    writeBytes(host("GROSS.TXT"), c.bytes);
    keys("Enter Enter Enter");  // the notes that not all of it came in
    load("D:\\GROSS.TXT");
    ASSERT_TRUE(s_->doc.partlyLoaded);
    // The text loaded is where the file begins; the rest is what is left out.
    std::string loaded;
    for (int32_t n = 1; n <= s_->text.lineCount(); ++n)
      if (!s_->text.line(n).empty()) loaded += s_->text.line(n) + "\r\n";
    if (c.bytes.compare(0, loaded.size(), loaded) != 0) loaded.resize(loaded.size() - 2);  // a line cut short
    ASSERT_EQ(c.bytes.compare(0, loaded.size(), loaded), 0);
    keys("N");
    save();
    EXPECT_TRUE(asked(" " + std::to_string(c.bytes.size() - loaded.size()) + " Bytes nicht geladen - trotzdem speichern ?"))
        << shownRow(18);
    EXPECT_EQ(readBytes(host("GROSS.TXT")), c.bytes);
  }
}

// A protected file holds CP437: a UTF-8 text with a character CP437 lacks
// is not saved with a password (it would come back as another); one of
// German letters is, and is a CP437 text from then on.
TEST_F(HostFilesTest, AProtectedSaveOfAUtf8TextHoldsCp437Alone) {
  writeBytes(host("u.txt"), "Gr\xC3\xBC\xC3\x9F" "e\t\xC2\xA7 5 \xE2\x82\xAC\n");
  load("D:\\u.txt");
  ASSERT_TRUE(s_->text.charset().isUnicode());
  s_->doc.askNameOnSave = true;
  keys("Entf \"GEHEIM.TXT;abc\" Enter N Enter");  // no layout line; the message
  save();
  EXPECT_TRUE(asked("Zeichen ohne CP437-Form: kein Pa\xE1wort m\x94glich")) << shownRow(18);
  EXPECT_FALSE(fs::exists(host("GEHEIM.TXT")));
  EXPECT_EQ(s_->doc.path, "D:\\u.txt");

  edit("Gr\x81\xE1" "e\t\x15 5 Euro");
  keys("Entf \"GEHEIM.TXT;abc\" Enter N");
  save();
  ASSERT_TRUE(fs::exists(host("GEHEIM.TXT")));
  EXPECT_FALSE(s_->text.charset().isUnicode());
  EXPECT_EQ(s_->doc.encoding, TextEncoding::Cp437);
  start(root_);
  loadFile(*s_, FileKind::Document, "D:\\GEHEIM.TXT", 1, 1, "abc");
  EXPECT_EQ(s_->text.line(1), "Gr\x81\xE1" "e\t\x15 5 Euro");
}

// More characters than a code page has room for: the file is read as
// bytes, as said once, and a line broken at the width keeps each character
// whole; a save gives the file back.
TEST_F(HostFilesTest, TooManyCharactersAreKeptAsBytesAndNeverSplit) {
  std::string line;
  for (char32_t ch = U'\u4E00'; ch < U'\u4E00' + 200; ++ch) line += encodeUtf8(ch);
  writeBytes(host("e.txt"), line + "\n");
  // With a byte that is no UTF-8 as well, the file is taken as CP437 bytes.
  // (Lines short enough as bytes, so that none is broken at the width.)
  std::string stray = "\xFF";
  for (size_t at = 0; at < line.size(); at += 60) stray += line.substr(at, 60) + "\n";
  writeBytes(host("f.txt"), stray);
  keys("Enter");
  load("D:\\f.txt");
  EXPECT_EQ(s_->doc.encoding, TextEncoding::Cp437);
  EXPECT_FALSE(s_->text.charset().isUnicode());
  EXPECT_NE(shownRow(18).find("Die Datei hat Zeichen, die ich nicht zeigen kann"), std::string::npos);
  s_->text.setModified(true);
  save();
  EXPECT_EQ(readBytes(host("f.txt")), stray);
  start(root_);
  s_->layout.rightMargin = 77;  // no multiple of three
  keys("Enter");
  load("D:\\e.txt");
  EXPECT_NE(shownRow(18).find("Die Datei hat Zeichen, die ich nicht zeigen kann"), std::string::npos);
  EXPECT_EQ(s_->doc.encoding, TextEncoding::Utf8Foreign);
  EXPECT_FALSE(s_->text.charset().isUnicode());
  std::string joined;
  for (int32_t n = 1; n < s_->text.lineCount(); ++n) {
    const std::string l = s_->text.line(n);
    ASSERT_EQ(l.size() % 3, 0u) << n;
    joined += l;
  }
  EXPECT_EQ(joined, line);
}

// An alias names the same file for the whole run, and a document opened
// through one keeps the host name.
TEST_F(HostFilesTest, AliasesStayAndTheDocumentKeepsItsHostName) {
  writeBytes(host("longname_b.txt"), "b\n");
  writeBytes(host("longname_c.txt"), "c\n");
  DirSearch search;
  DosDirEntry e;
  ASSERT_EQ(search.findFirst(machine_->drives, "D:\\*.*", 0, e), 0);
  EXPECT_EQ(e.name, "LONGNA~1.TXT");
  load("D:\\LONGNA~1.TXT");
  EXPECT_EQ(s_->doc.path, "D:\\longname_b.txt");
  writeBytes(host("longname_a.txt"), "a\n");
  EXPECT_EQ(machine_->drives.toHost("D:\\LONGNA~1.TXT"), host("longname_b.txt"));
  edit("neu");
  save();
  EXPECT_EQ(readBytes(host("longname_b.txt")), "neu\n");
  EXPECT_EQ(readBytes(host("longname_a.txt")), "a\n");

  // Saved under its alias, with a backup: the backup takes the host name,
  // whole, as that is no 8.3 name.
  s_->config.makeBackup = true;
  s_->doc.askNameOnSave = true;
  keys("Entf \"LONGNA~2.TXT\" Enter N J");  // no layout line, overwrite
  save();
  EXPECT_EQ(readBytes(host("longname_c.txt")), "neu\n");
  EXPECT_EQ(readBytes(host("longname_c.txt.bak")), "c\n");
  EXPECT_EQ(s_->doc.path, "D:\\longname_c.txt");
}

// Of two files that differ in case, the one spelled as given is the one
// loaded and saved; a relative path with a backslash counts from the
// current directory for both.
TEST_F(HostFilesTest, ExactSpellingAndRelativePaths) {
  writeBytes(host("Brief.txt"), "klein\n");
  writeBytes(host("BRIEF.TXT"), "GROSS\n");
  load(machine_->drives.fromCommandLine(root_ + "/Brief.txt"));
  EXPECT_EQ(s_->text.line(1), "klein");
  edit("neu");
  save();
  EXPECT_EQ(readBytes(host("Brief.txt")), "neu\n");
  EXPECT_EQ(readBytes(host("BRIEF.TXT")), "GROSS\n");

  fs::create_directories(host("sub/tmp"));
  writeBytes(host("sub/tmp/notes.txt"), "notiz\n");
  fs::create_directories(host("tmp"));
  writeBytes(host("tmp/notes.txt"), "anderes\n");
  start(root_ + "/sub");
  load("tmp\\notes.txt");
  EXPECT_EQ(s_->text.line(1), "notiz");
  EXPECT_EQ(s_->doc.path, "D:\\sub\\tmp\\notes.txt");
  edit("geaendert");
  save();
  EXPECT_EQ(readBytes(host("sub/tmp/notes.txt")), "geaendert\n");
  EXPECT_EQ(readBytes(host("tmp/notes.txt")), "anderes\n");

  // Typed into the load field, the same path names the same file.
  start(root_ + "/sub");
  keys("Entf \"TMP\\\\NOTES.TXT\" Enter");
  try {
    loadDialog(*s_, FileKind::Document, "");
    ADD_FAILURE() << "no restart";
  } catch (const RestartRequest& r) {
    EXPECT_EQ(r.carried.loadName, "D:\\sub\\tmp\\notes.txt");
  }
}

// Saving over the file asks where that could cost text: a file read only in
// part, one changed by someone else, one the user made read-only.
TEST_F(HostFilesTest, QuestionsBeforeOverwriting) {
  std::string many;
  for (int i = 0; i < 50; ++i) many += "Zeile " + std::to_string(i) + "\n";
  // Room for ten lines: the rest of the file, from its eleventh line on, is
  // what a save would leave out.
  const std::string unloaded = std::to_string(many.size() - many.find("Zeile 10")) + " Bytes nicht geladen";
  const struct {
    const char* what;
    std::function<void()> prepare;  // after the load
    std::string question;
  } cases[] = {
      {"partly loaded", [&] {}, unloaded + " - trotzdem speichern ?"},
      {"changed on disk", [&] { writeBytes(host("v.txt"), many + "von anderswo\n"); },
       "Die Datei wurde inzwischen ver\x84ndert - trotzdem speichern ?"},
      {"read-only", [&] { ::chmod(host("v.txt").c_str(), 0444); },
       "Die Datei ist schreibgesch\x81tzt - trotzdem \x81" "berschreiben ?"},
  };
  for (const auto& c : cases) {
    for (const char* answer : {"N", "J"}) {
      SCOPED_TRACE(std::string(c.what) + " " + answer);
      start(root_);
      ::chmod(host("v.txt").c_str(), 0644);
      writeBytes(host("v.txt"), many);
      if (std::string(c.what) == "partly loaded") {
        s_->text.reset(10);
        keys("Enter");
      }
      load("D:\\v.txt");
      c.prepare();
      const std::string before = readBytes(host("v.txt"));
      edit("neu");
      keys(answer);
      save();
      EXPECT_TRUE(asked(c.question)) << shownRow(18);
      const bool yes = std::string(answer) == "J";
      EXPECT_EQ(readBytes(host("v.txt")).substr(0, 4) == "neu\n", yes);
      if (!yes) {
        EXPECT_EQ(readBytes(host("v.txt")), before);
      }
      EXPECT_EQ(s_->text.modified(), !yes);
    }
  }
  // A read-only file stays read-only after the save the user agreed to.
  struct stat st;
  ASSERT_EQ(::stat(host("v.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);

  // Saving a second time asks nothing: the file is the editor's own now.
  ::chmod(host("v.txt").c_str(), 0644);
  start(root_);
  writeBytes(host("w.txt"), "a\n");
  load("D:\\w.txt");
  edit("b");
  save();
  edit("c");
  save();
  EXPECT_EQ(readBytes(host("w.txt")), "c\n");
}

// As an ordinary user: a directory that takes no new file holds a writable
// file. The backup cannot be made; the user is asked and the file saved in
// place. A read-only file of the user's own is only overwritten when asked.
TEST_F(HostFilesTest, SavesOfAnOrdinaryUser) {
  fs::create_directories(host("fest"));
  writeBytes(host("fest/brief.txt"), "alt\n");
  ::chmod(host("fest/brief.txt").c_str(), 0666);
  ::chmod(host("fest").c_str(), 0555);
  writeBytes(host("nurlesen.txt"), "alt\n");
  ::chmod(host("nurlesen.txt").c_str(), 0444);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(host("nurlesen.txt").c_str(), kOrdinaryUser, kOrdinaryUser), 0);
  }

  const int rc = asOrdinaryUser([&] {
    start(root_);
    s_->config.makeBackup = true;
    load("D:\\fest\\brief.txt");
    edit("neu");
    keys("J");
    save();
    if (!asked("Keine Sicherungskopie m\x94glich - ohne sie speichern ?")) return 1;
    if (readBytes(host("fest/brief.txt")) != "neu\n") return 2;
    if (s_->text.modified()) return 3;

    start(root_);
    load("D:\\nurlesen.txt");
    edit("neu");
    keys("N");
    save();
    if (readBytes(host("nurlesen.txt")) != "alt\n") return 4;
    keys("J");
    save();
    if (readBytes(host("nurlesen.txt")) != "neu\n") return 5;
    struct stat st;
    if (::stat(host("nurlesen.txt").c_str(), &st) != 0 || (st.st_mode & 0777) != 0444) return 6;
    return 0;
  });
  ::chmod(host("fest").c_str(), 0755);
  EXPECT_EQ(rc, 0);
}

// A name that exists on the host is that file; the 8.3 rules (default
// extension, extension cut to three) are for names still to be made.
TEST_F(HostFilesTest, ExistingHostNamesOpenAsTheyAre) {
  for (const char* f : {"conf.yaml", "notes.markdown", "Makefile", "BRIEF", "BRIEF.ASC"}) writeBytes(host(f), "x\n");
  const struct {
    const char* name;
    const char* result;
  } cases[] = {
      {"conf.yaml", "conf.yaml"},
      {"D:\\notes.markdown", "D:\\notes.markdown"},
      {"Makefile", "Makefile"},
      {"BRIEF", "BRIEF.ASC"},  // the default extension wins where both exist
      {"NEU.MARKDOWN", "NEU.MAR"},
      {"NEU", "NEU.ASC"},
  };
  for (const auto& c : cases) EXPECT_EQ(normaliseFileName(*s_, c.name, true, 0, 0), c.result) << c.name;
  load("notes.markdown");
  EXPECT_EQ(s_->doc.path, "D:\\notes.markdown");
  EXPECT_EQ(s_->text.line(1), "x");
}

// A Linux path typed into the name field means what it means on the
// command line: the file is written there, and the document is that file.
TEST_F(HostFilesTest, LinuxPathsInTheNameField) {
  fs::create_directories(host("texte"));
  s_->text.setLine(1, "eins");
  s_->text.extendTo(1);
  s_->doc.askNameOnSave = true;
  s_->doc.path = "D:\\NEU.ASC";
  keys("Entf \"" + root_ + "/texte/Kopie.txt\" Enter N");  // no layout line
  save();
  EXPECT_EQ(readBytes(host("texte/Kopie.txt")), "eins");
  EXPECT_EQ(s_->doc.path, "D:\\texte\\Kopie.txt");
  edit("zwei");
  save();
  EXPECT_EQ(readBytes(host("texte/Kopie.txt")), "zwei");
  EXPECT_EQ(backend_->beeps, 0);  // no error box

  // Loading restarts the editor with the file's DOS name.
  keys("Entf \"" + root_ + "/texte/Kopie.txt\" Enter");
  s_->text.setModified(false);
  try {
    loadDialog(*s_, FileKind::Document, s_->doc.path);
    ADD_FAILURE() << "no restart";
  } catch (const RestartRequest& r) {
    EXPECT_EQ(r.carried.loadName, "D:\\texte\\Kopie.txt");
  }

  // A name typed in capitals for a file spelled in small letters: the
  // backup keeps the host's spelling (and, for a Linux file, its name).
  start(root_);
  writeBytes(host("lf.txt"), "alt\n");
  load("D:\\lf.txt");
  s_->config.makeBackup = true;
  s_->doc.askNameOnSave = true;
  edit("neu");
  keys("Entf \"LF.TXT\" Enter N J");
  save();
  EXPECT_EQ(readBytes(host("lf.txt")), "neu\n");
  EXPECT_EQ(readBytes(host("lf.txt.bak")), "alt\n");
  EXPECT_FALSE(fs::exists(host("LF.TXT.bak")));
  EXPECT_FALSE(fs::exists(host("LF.TXT")));
}

TEST_F(HostFilesTest, LongNameSaves) {
  const std::string name = std::string(236, 'n') + ".txt";  // 240 bytes
  writeBytes(host(name), "alt\n");
  load("D:\\" + name);
  edit("neu");
  save();
  EXPECT_EQ(readBytes(host(name)), "neu\n");
  EXPECT_EQ(backend_->beeps, 0);  // no error box
}

TEST_F(HostFilesTest, NewerRescueCopyIsMentioned) {
  writeBytes(host("brief.txt"), "alt\n");
  writeBytes(host("brief.SAV"), "gerettet\n");
  // The copy is the newer one by a second.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, host("brief.txt").c_str(), times, 0), 0);
  keys("Enter");
  load("D:\\brief.txt");
  EXPECT_NE(shownRow(18).find("Rettungskopie brief.SAV ist neuer als die Datei"), std::string::npos)
      << shownRow(18);

  // A copy with the longest name still has its box inside the screen: the
  // right border and the blank after it are on the row.
  writeBytes(host("zwoelfer.txt"), "alt\n");
  writeBytes(host("zwoelfer.SAV"), "gerettet\n");
  ASSERT_EQ(::utimensat(AT_FDCWD, host("zwoelfer.txt").c_str(), times, 0), 0);
  start(root_);
  keys("Enter");
  load("D:\\zwoelfer.txt");
  const std::string row = shownRow(18);
  EXPECT_NE(row.find("zwoelfer.SAV"), std::string::npos) << row;
  const size_t border = row.find('\xBA');
  ASSERT_NE(border, std::string::npos) << row;
  EXPECT_LE(border, 78u) << row;

  // An older copy is not worth a word.
  start(root_);
  times[1] = {2000000000, 0};
  ASSERT_EQ(::utimensat(AT_FDCWD, host("brief.txt").c_str(), times, 0), 0);
  load("D:\\brief.txt");
  EXPECT_EQ(shownRow(18).find("Rettungskopie"), std::string::npos);
}

TEST_F(HostFilesTest, PasswordTakesTwelveCharacters) {
  keys("\"A;1234567890abcdef\" Enter");
  const NameFieldResult r = nameField(*s_, "", 7, 6, 15, {.fileMode = true, .chooseFile = selectFile});
  EXPECT_EQ(r.text, "A;1234567890ab");
  const std::string row = shownRow(7);
  EXPECT_EQ(std::count(row.begin(), row.end(), '\xF7'), 12);
  EXPECT_EQ(backend_->beeps, 4);
}

}  // namespace
}  // namespace orv

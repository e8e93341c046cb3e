#include "files/saver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "ui/key_wait.h"
#include "app/program_flow.h"
#include "core/display.h"
#include "files/document_format.h"
#include "files/document_lines.h"
#include "files/loader.h"
#include "platform/machine/cp437.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/machine.h"
#include "platform/machine/sealed_text.h"
#include "scratch_fs.h"
#include "thumb_probe.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using testing_fs::readBytes;
using testing_fs::SmallFs;
using testing_fs::writeBytes;

// A headless backend whose terminal can go away.
class LosableBackend : public HeadlessBackend {
 public:
  InputEvent::Kind lost = InputEvent::Kind::None;
  InputEvent poll(int timeoutMs) override {
    if (lost != InputEvent::Kind::None) {
      InputEvent e;
      e.kind = lost;
      return e;
    }
    return HeadlessBackend::poll(timeoutMs);
  }
};

class SaverTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(root_.empty()); }

  // An editor whose document directory is D:\ on dir, with lines as text.
  EditorState& editor(const Lines& lines, const std::string& dir = "",
                      std::map<std::string, std::string> env = {}) {
    MachineSetup setup;
    const std::string d = dir.empty() ? root_ : dir;
    env["ORVELLED_DRIVES"] = "D=" + d + ";P=" + root_;
    setup.environment = env;
    setup.hostCwd = d;
    machine_ = std::make_unique<Machine>(backend_, setup);
    machine_->textBudget = int64_t{64} << 20;
    machine_->sealIterations = 1000;
    machine_->drives.selectDrive('D');
    s_ = std::make_unique<EditorState>(*machine_);
    EditorState& s = *s_;
    s.text.reset(1000);
    s.configRead = true;
    s.layout.leftMargin = 0;
    s.layout.rightMargin = 70;
    s.layout.rulerLine = std::string(80, '~');
    s.config.makeBackup = false;
    s.config.keepMarginOnPlainSave = false;
    s.config.keyHelp = extendedKeyCode(59);
    s.doc.dir = "D:";
    s.doc.name = "BRIEF.TXT";
    s.doc.path = "D:\\BRIEF.TXT";
    s.carried.helpPath = "P:\\ORVELLED.DOC";
    s.doc.askNameOnSave = false;
    s.layout.saveLayout = false;
    for (size_t i = 0; i < lines.size(); ++i) s.text.setLine(static_cast<int32_t>(i + 1), lines[i]);
    s.text.extendTo(std::max<int32_t>(1, static_cast<int32_t>(lines.size())));
    s.text.setModified(true);
    return s;
  }
  static KeyCode extendedKeyCode(int scan) { return KeyCode{'\0', static_cast<char>(scan)}; }
  void save() { saveDocument(*s_, 1, s_->text.lineCount(), FileKind::Document, s_->doc.path); }
  void keys(const std::string& text) {
    for (char c : text) backend_.pushKey(KeyEvent{std::string(1, c), 0});
  }
  // What the screen showed at the last key wait.
  std::string shownRow(int row) const {
    std::string out;
    for (int c = 1; c <= 80; ++c) out += static_cast<char>(backend_.lastVideo.ch(row, c));
    return out;
  }
  std::string host(const std::string& name) const { return root_ + "/" + name; }

  testing_fs::ScratchDir scratch_{"saver"};  // declared first: outlives the editor
  const std::string root_ = scratch_.path();
  LosableBackend backend_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<EditorState> s_;
};

TEST_F(SaverTest, FileImage) {
  const std::string enc = encryptLine("abc", textKey("geheim"));
  const std::string pwLine = "REM @@pw:" + passwordCheckValue("geheim") + "\r\n";
  const struct {
    const char* what;
    Lines lines;
    bool layout, keepMargin;
    std::string password;
    int leftMargin;
    std::string bytes;
  } cases[] = {
      {"last line empty: the line before keeps its end", {"a", "b", ""}, false, false, "", 0, "a\r\nb\r\n"},
      {"last line with text: no end", {"a", "b"}, false, false, "", 0, "a\r\nb"},
      {"empty document: empty file", {""}, false, false, "", 0, ""},
      {"layout line first", {"a", ""}, true, false, "", 5, "REM @@@,5,70,3,60,1,2,9,17\r\na\r\n"},
      {"margin as blanks without layout", {"a", "", "b", ""}, false, true, "", 3, "   a\r\n   \r\n   b\r\n"},
      {"last line with text gets the blanks", {"a", "b"}, false, true, "", 2, "  a\r\n  b"},
      {"no blanks with a layout line", {"a", ""}, true, true, "", 3, "REM @@@,3,70,3,60,1,2,9,17\r\na\r\n"},
      {"protected: enciphered, never indented", {"abc", ""}, false, true, "geheim", 4, pwLine + enc + "\r\n"},
      {"protected: last line without end", {"", "abc"}, false, false, "geheim", 0, pwLine + "\r\n" + enc},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EditorState& s = editor(c.lines);
    s.layout.saveLayout = c.layout;
    s.config.keepMarginOnPlainSave = c.keepMargin;
    s.carried.documentPassword = c.password;
    s.layout.leftMargin = c.leftMargin;
    s.layout.topMargin = 3;
    s.layout.printerPort = "LPT2:";
    s.layout.tabStops[1] = 10;
    s.layout.tabStops[2] = 18;
    save();
    EXPECT_EQ(readBytes(host("BRIEF.TXT")), c.bytes);
    EXPECT_FALSE(s.text.modified());
    EXPECT_FALSE(s.doc.askNameOnSave);
    struct stat st;
    ASSERT_EQ(::stat(host("BRIEF.TXT").c_str(), &st), 0);
    EXPECT_EQ((st.st_mode & S_IWUSR) == 0, !c.password.empty()) << "read-only exactly when protected";
  }
}

// A CR or a Ctrl-Z anywhere in a line would end it (or the file) when read
// back from a CR LF file, so such a text goes out with LF. The search for
// them looks at words of eight characters: the places around word edges,
// and characters that are close but no line breakers.
TEST_F(SaverTest, LineBreakerAnywhereSendsTheTextWithLf) {
  const std::string word = "abcdefgh";
  const struct {
    const char* what;
    std::string line;
    bool lf;
  } cases[] = {
      {"CR first", "\rabcdefghijk", true},
      {"CR last of a word", "abcdefg\rijk", true},
      {"CR first of the second word", word + "\rbcdefgh", true},
      {"Ctrl-Z in the tail after the words", word + word + "ab\x1A", true},
      {"CR among umlauts", "\x84\x94\x81\x8E\x99\x9A\xE1\r\x84", true},
      {"CR in a short line", "a\rb", true},
      {"tab, form feed and code 31 are text", "a\tb\fc\x1F" + word + "\x1B", false},
      {"high characters are text", std::string(17, '\xFF') + "\xB3\xC4\x8D", false},
      {"code 14 and 27 next to a word edge", "abcdefg\x0E\x1B" "bcdefgh", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    editor({"erste Zeile", c.line, "letzte", ""});
    save();
    const std::string end = c.lf ? "\n" : "\r\n";
    EXPECT_EQ(readBytes(host("BRIEF.TXT")), "erste Zeile" + end + c.line + end + "letzte" + end);
  }
}

// A big text goes out in several pieces; the file holds all of them in
// order, and a later line that needs LF still decides for the whole file.
TEST_F(SaverTest, TextOfSeveralPiecesIsWrittenWhole) {
  Lines lines;
  std::string expected;
  for (int i = 0; i < 14; ++i) {
    lines.push_back(std::string(400000, static_cast<char>('a' + i)));
    expected += lines.back() + "\r\n";
  }
  lines.push_back("");
  editor(lines);
  save();
  EXPECT_TRUE(readBytes(host("BRIEF.TXT")) == expected);

  lines[12] += "\x1A";
  editor(lines);
  save();
  std::string lf;
  for (size_t i = 0; i + 1 < lines.size(); ++i) lf += lines[i] + "\n";
  EXPECT_TRUE(readBytes(host("BRIEF.TXT")) == lf);
}

TEST_F(SaverTest, ProtectedFileCanBeSavedOverAndLosesItsProtection) {
  EditorState& s = editor({"geheimer Text", ""});
  s.carried.documentPassword = "pw";
  save();
  ASSERT_EQ(readBytes(host("BRIEF.TXT")).rfind("REM @@pw:", 0), 0u);
  s.carried.documentPassword.clear();
  s.text.setModified(true);
  save();
  EXPECT_EQ(backend_.beeps, 0);  // no error box
  EXPECT_EQ(readBytes(host("BRIEF.TXT")), "geheimer Text\r\n");
  struct stat st;
  ASSERT_EQ(::stat(host("BRIEF.TXT").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
}

TEST_F(SaverTest, BackupKeepsTheOldText) {
  writeBytes(host("BRIEF.TXT"), "alt\r\n");
  writeBytes(host("BRIEF.bak"), "uralt");
  EditorState& s = editor({"neu", ""});
  s.config.makeBackup = true;
  save();
  EXPECT_EQ(readBytes(host("BRIEF.TXT")), "neu\r\n");
  EXPECT_EQ(readBytes(host("BRIEF.bak")), "alt\r\n");
  // Saved again: the backup is the text of the save before.
  s.text.setLine(1, "neuer");
  save();
  EXPECT_EQ(readBytes(host("BRIEF.bak")), "neu\r\n");
}

TEST_F(SaverTest, AFileThatIsItsOwnBackupNameLeavesNothingBehind) {
  const struct {
    const char* hostName;
    const char* docName;
  } cases[] = {{"x.bak", "x.bak"}, {"NOTIZ.BAK", "NOTIZ.BAK"}, {"alt.BAK", "alt.BAK"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hostName);
    writeBytes(host(c.hostName), "alt\r\n");
    EditorState& s = editor({"neu", ""});
    s.doc.name = c.docName;
    s.doc.path = std::string("D:\\") + c.docName;
    s.config.makeBackup = true;
    for (const char* text : {"neu", "neuer"}) {
      s.text.setLine(1, text);
      s.text.setModified(true);
      save();
      EXPECT_FALSE(s.text.modified());
      EXPECT_EQ(readBytes(host(c.hostName)), std::string(text) + "\r\n");
    }
    std::string names;
    for (const auto& e : fs::directory_iterator(root_)) names += e.path().filename().string() + " ";
    EXPECT_EQ(names, std::string(c.hostName) + " ");
    fs::remove(host(c.hostName));
  }
}

TEST_F(SaverTest, SymlinkChangesItsFileAndStays) {
  fs::create_directory(host("echt"));
  writeBytes(host("echt/brief.txt"), "alt");
  fs::create_symlink("echt/brief.txt", host("BRIEF.TXT"));
  EditorState& s = editor({"neu", ""});
  s.config.makeBackup = true;
  save();
  EXPECT_TRUE(fs::is_symlink(host("BRIEF.TXT")));
  EXPECT_EQ(readBytes(host("echt/brief.txt")), "neu\r\n");
  EXPECT_EQ(readBytes(host("BRIEF.bak")), "alt");
  EXPECT_FALSE(s.text.modified());
}

// A failed save: the old file byte for byte, the message, the text still
// marked as changed.
TEST_F(SaverTest, FailedSaveKeepsFileTextAndModified) {
  SmallFs small;
  if (!small.mounted()) GTEST_SKIP() << "needs root to mount a small tmpfs";
  const std::string old(40 * 1024, 'o');
  writeBytes(small.dir() + "/BRIEF.TXT", old);
  const Lines text(500, std::string(70, 'n'));  // 36000 bytes

  const struct {
    const char* what;
    std::function<void()> prepare;
    std::string message;
  } cases[] = {
      // The old file's size counts as free, but it is still there while
      // the new text is written beside it: the disk runs full.
      {"disk full", [] {}, "Die Diskette/Festplatte ist voll"},
      {"write-protected", [&] { ASSERT_TRUE(small.makeReadOnly()); }, "Die Diskette ist schreibgesch\x81tzt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    const int beepsBefore = backend_.beeps;
    EditorState& s = editor(text, small.dir());
    s.config.makeBackup = true;
    keys(" ");  // closes the error box
    save();
    EXPECT_EQ(readBytes(small.dir() + "/BRIEF.TXT"), old);
    EXPECT_FALSE(fs::exists(small.dir() + "/BRIEF.bak"));
    EXPECT_EQ(small.entries(), "BRIEF.TXT ");
    EXPECT_TRUE(s.text.modified());
    EXPECT_EQ(backend_.beeps, beepsBefore + 1);  // one error box
    EXPECT_NE(shownRow(18).find(c.message), std::string::npos) << shownRow(18);
    EXPECT_EQ(s.text.line(500), std::string(70, 'n'));
    EXPECT_EQ(s.doc.path, "D:\\BRIEF.TXT");
  }
}

TEST_F(SaverTest, MissingDirectoryIsAWrongPath) {
  EditorState& s = editor({"Text", ""});
  s.doc.path = "D:\\WEG\\BRIEF.TXT";
  keys(" ");
  save();
  EXPECT_TRUE(s.text.modified());
  EXPECT_NE(shownRow(18).find("Falsche Pfadangabe"), std::string::npos) << shownRow(18);
}

// The scroll-bar thumb stays where it was drawn while the cursor moves
// within the window; a box closed during the save (the manual, an error)
// may draw it anew, and the rows the save gives back from before must not
// take it away.
TEST_F(SaverTest, BoxesClosedDuringTheSaveLeaveOneScrollBarThumb) {
  writeBytes(host("ORVELLED.DOC"), "Handbuch\r\n");
  const struct {
    const char* what;
    const char* path;
    bool askName;
    std::vector<std::string> keys;
  } cases[] = {
      // Enter takes the name, F1 opens the manual over the layout question,
      // Esc closes it and Esc leaves the question.
      {"manual over the layout question", "D:\\BRIEF.TXT", true, {"\r", extendedKeyCode(59), "\x1B", "\x1B"}},
      // The error box of a write that fails, closed by a key.
      {"error box of a failed write", "D:\\FEHLT\\BRIEF.TXT", false, {"\r"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EditorState& s = editor(Lines(40, "Zeile"));
    thumbAtFootCursorOneUp(s);
    s.doc.path = c.path;
    s.doc.askNameOnSave = c.askName;
    for (const std::string& k : c.keys) backend_.pushKey(KeyEvent{k, 0});
    save();
    EXPECT_EQ(thumbRows(s).size(), 1u) << "thumb in rows" << ::testing::PrintToString(thumbRows(s));
  }
}

TEST_F(SaverTest, TooLittleSpaceAsksForAnotherName) {
  writeBytes(host("BRIEF.TXT"), "alt");
  EditorState& s = editor({std::string(600, 'x'), ""}, "", {{"ORVELLED_FREE_BYTES", "80"}});
  // 602 bytes needed, 80 + 3 free + 512 slack: the check fails. The key
  // closes the note, Esc leaves the name field.
  keys(" \x1B");
  save();
  EXPECT_EQ(readBytes(host("BRIEF.TXT")), "alt");
  EXPECT_TRUE(s.text.modified());
  EXPECT_TRUE(s.doc.askNameOnSave);
  EXPECT_EQ(backend_.beeps, 1);
}

TEST_F(SaverTest, AskSaveChanges) {
  const struct {
    const char* what;
    std::string keys;
    bool modifiedBefore;
    bool proceed;
    bool written;
  } cases[] = {
      {"nothing changed: no question", "", false, true, false},
      {"J saves", "j", true, true, true},
      {"N goes on without saving", "N", true, true, false},
      {"Esc stays", "\x1B", true, false, false},
      {"other keys are not answers", "xq\x1B", true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(host("BRIEF.TXT"));
    EditorState& s = editor({"Text", ""});
    s.text.setModified(c.modifiedBefore);
    keys(c.keys);
    EXPECT_EQ(askSaveChanges(s), c.proceed);
    EXPECT_EQ(fs::exists(host("BRIEF.TXT")), c.written);
    EXPECT_EQ(s.text.modified(), c.modifiedBefore && !c.written);
  }
}

TEST_F(SaverTest, AnsweringYesToAFailingSaveDoesNotLetTheTextGo) {
  EditorState& s = editor({"Text", ""});
  s.doc.path = "D:\\WEG\\BRIEF.TXT";
  keys("J ");  // yes, then the key for the error box
  EXPECT_FALSE(askSaveChanges(s));
  EXPECT_TRUE(s.text.modified());
}

// The terminal goes away or the editor is told to end: a changed text is
// written beside the document under the extension SAV, in the document
// format, and reads back to the same text.
TEST_F(SaverTest, RescueCopyOnHangupAndTerminate) {
  const Lines text = {"Zeile eins", "  \x84\x94\x81 \x15", "", "letzte"};
  const struct {
    const char* what;
    InputEvent::Kind event;
    std::string docPath;
    std::vector<std::string> existing;
    std::string password;
    std::string rescue;
  } cases[] = {
      {"hang-up", InputEvent::Kind::Hangup, "D:\\BRIEF.TXT", {}, "", "BRIEF.SAV"},
      {"terminate", InputEvent::Kind::Terminate, "D:\\BRIEF.TXT", {}, "", "BRIEF.SAV"},
      {"new document", InputEvent::Kind::Hangup, "D:\\NEU.ASC", {}, "", "NEU.SAV"},
      {"no extension", InputEvent::Kind::Hangup, "D:\\BRIEF", {}, "", "BRIEF.SAV"},
      {"SAV taken", InputEvent::Kind::Hangup, "D:\\BRIEF.TXT", {"BRIEF.SAV"}, "", "BRIEF.SV1"},
      {"SAV and SV1 taken", InputEvent::Kind::Hangup, "D:\\BRIEF.TXT", {"BRIEF.SAV", "BRIEF.SV1"}, "", "BRIEF.SV2"},
      {"protected stays protected", InputEvent::Kind::Hangup, "D:\\BRIEF.TXT", {}, "Kennwort", "BRIEF.SAV"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(root_)) fs::remove_all(e.path());
    for (const std::string& f : c.existing) writeBytes(host(f), "alt");
    EditorState& s = editor(text);
    s.doc.path = c.docPath;
    s.carried.documentPassword = c.password;
    s.layout.saveLayout = true;
    backend_.lost = c.event;
    EXPECT_THROW(rescueOnLostTerminal(s, [&] { waitForKey(s); }), ProgramEnd);
    backend_.lost = InputEvent::Kind::None;
    for (const std::string& f : c.existing) EXPECT_EQ(readBytes(host(f)), "alt") << f;

    const std::string bytes = readBytes(host(c.rescue));
    ASSERT_FALSE(bytes.empty());
    Lines lines = splitDocumentLines(bytes);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(isLayoutLine(lines[0]));
    lines.erase(lines.begin());
    if (!c.password.empty()) {
      ASSERT_EQ(lines[0], "REM @@pw:" + passwordCheckValue(c.password));
      lines.erase(lines.begin());
      EXPECT_EQ(bytes.find("Zeile eins"), std::string::npos) << "never plain";
      for (std::string& l : lines) l = decryptLine(l, textKey(c.password));
    }
    EXPECT_EQ(lines, text);
    EXPECT_EQ(fs::exists(host(fs::path(c.docPath.substr(3)).string())), false) << "the document is not written";
  }
}

// A rescue copy is as private as its document (a new document's is the
// user's alone), and a name somebody planted, a dangling link among them,
// is passed over: nothing is written where the link points.
TEST_F(SaverTest, RescueCopyKeepsTheDocumentsModeAndFollowsNoLink) {
  const struct {
    const char* what;
    const char* docFile;  // written with docMode before; empty: a new document
    fs::perms docMode;
    const char* password;
    fs::perms want;
  } cases[] = {
      {"private file", "PRIV.TXT", fs::perms(0600), "", fs::perms(0600)},
      {"shared file", "PRIV.TXT", fs::perms(0644), "", fs::perms(0644)},
      {"group file", "PRIV.TXT", fs::perms(0640), "", fs::perms(0640)},
      {"new document", "", fs::perms::none, "", fs::perms(0600)},
      {"protected private file", "PRIV.TXT", fs::perms(0600), "Kennwort", fs::perms(0400)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(root_)) fs::remove_all(e.path());
    if (*c.docFile) {
      writeBytes(host(c.docFile), "alt\r\n");
      fs::permissions(host(c.docFile), c.docMode);
    }
    fs::create_directory(host("woanders"));
    fs::create_symlink(host("woanders/gepflanzt"), host("PRIV.SAV"));
    EditorState& s = editor({"geheimer Text"});
    s.doc.path = "D:\\PRIV.TXT";
    s.carried.documentPassword = c.password;
    backend_.lost = InputEvent::Kind::Terminate;
    EXPECT_THROW(rescueOnLostTerminal(s, [&] { waitForKey(s); }), ProgramEnd);
    backend_.lost = InputEvent::Kind::None;
    EXPECT_FALSE(fs::exists(host("woanders/gepflanzt"))) << "written through the planted link";
    EXPECT_TRUE(fs::is_symlink(host("PRIV.SAV")));
    ASSERT_TRUE(fs::exists(host("PRIV.SV1")));
    EXPECT_EQ(fs::status(host("PRIV.SV1")).permissions() & fs::perms::all, c.want);
  }
}

TEST_F(SaverTest, NoRescueCopyForAnUnchangedText) {
  EditorState& s = editor({"Text"});
  s.text.setModified(false);
  backend_.lost = InputEvent::Kind::Hangup;
  EXPECT_THROW(rescueOnLostTerminal(s, [&] { waitForKey(s); }), ProgramEnd);
  EXPECT_TRUE(fs::is_empty(root_));
  EXPECT_EQ(machine_->farewell, "");
}

TEST_F(SaverTest, RescueCopyGoesToTheProgramDirectoryWhenTheDocumentsIsGone) {
  fs::create_directory(host("prog"));
  EditorState& s = editor({"Text", ""});
  s.doc.path = "D:\\WEG\\BRIEF.TXT";
  s.carried.helpPath = "D:\\PROG\\ORVELLED.DOC";
  backend_.lost = InputEvent::Kind::Hangup;
  EXPECT_THROW(rescueOnLostTerminal(s, [&] { waitForKey(s); }), ProgramEnd);
  EXPECT_EQ(splitDocumentLines(readBytes(host("prog/BRIEF.SAV"))), (Lines{"Text"}));
}

// Neither the document's directory nor the program directory takes it (a
// shared installation): the copy goes to the home directory.
TEST_F(SaverTest, RescueCopyGoesHomeWhenNeitherDirectoryTakesIt) {
  fs::create_directory(host("heim"));
  EditorState& s = editor({"Text", ""}, "", {{"HOME", host("heim")}});
  s.doc.path = "D:\\WEG\\BRIEF.TXT";
  s.carried.helpPath = "D:\\FORT\\ORVELLED.DOC";
  backend_.lost = InputEvent::Kind::Terminate;
  EXPECT_THROW(rescueOnLostTerminal(s, [&] { waitForKey(s); }), ProgramEnd);
  EXPECT_EQ(splitDocumentLines(readBytes(host("heim/BRIEF.SAV"))), (Lines{"Text"}));
  // The shell the editor came from is told where to look.
  EXPECT_EQ(machine_->farewell, "ORVELL-EDT: Der ge\xC3\xA4nderte Text steht in " + host("heim/BRIEF.SAV"));
}

// ---- Sealed saves ----

// The lines of the text after a load.
Lines loadedText(const EditorState& s) {
  Lines v;
  for (int32_t n = 1; n <= s.text.lineCount(); ++n) v.push_back(std::string(s.text.line(n)));
  return v;
}

// With SCHUTZ: AES a text with a password is sealed; its plain bytes are
// exactly what an unprotected save writes, and the next load gives the
// text and the layout back. Without the line the line cipher stays, and a
// document from a sealed file stays sealed.
TEST_F(SaverTest, SealedSaveAndLoadBack) {
  const Lines text = {"Kontostand 1000 DM", "  \x84\x94\x81 \x15 \xF4", "", "letzte"};
  const struct {
    const char* what;
    bool strong, wasSealed;
    const char* password;
    bool sealed;  // else: line cipher with a password, plain without
  } cases[] = {
      {"configured", true, false, "Kennwort", true},
      {"from a sealed file", false, true, "Kennwort", true},
      {"default: line cipher", false, false, "Kennwort", false},
      {"no password: plain", true, true, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EditorState& plain = editor(text);
    plain.layout.saveLayout = true;
    plain.layout.leftMargin = 4;
    saveDocument(plain, 1, plain.text.lineCount(), FileKind::Document, "D:\\PLAIN.TXT");
    const std::string plainBytes = readBytes(host("PLAIN.TXT"));

    EditorState& s = editor(text);
    s.layout.saveLayout = true;
    s.layout.leftMargin = 4;
    s.config.strongProtection = c.strong;
    s.doc.sealed = c.wasSealed;
    s.carried.documentPassword = c.password;
    save();
    const std::string bytes = readBytes(host("BRIEF.TXT"));
    EXPECT_EQ(isSealedImage(bytes), c.sealed);
    EXPECT_EQ(s.doc.sealed, c.sealed);
    if (c.sealed) {
      EXPECT_EQ(openSealedBytes(bytes, c.password), plainBytes);
    } else if (*c.password) {
      EXPECT_EQ(bytes.substr(bytes.find("\r\n") + 2, 9), "REM @@pw:");
    }
    struct stat st;
    ASSERT_EQ(::stat(host("BRIEF.TXT").c_str(), &st), 0);
    EXPECT_EQ((st.st_mode & S_IWUSR) == 0, *c.password != '\0') << "read-only exactly when protected";

    // Loaded back into an editor whose configuration says nothing.
    EditorState& back = editor({});
    back.carried.documentPassword = c.password;
    loadFile(back, FileKind::Document, "D:\\BRIEF.TXT", 1, 1);
    Lines want = text;
    want.push_back("");
    EXPECT_EQ(loadedText(back), want);
    EXPECT_EQ(back.layout.leftMargin, 4);
    EXPECT_TRUE(back.layout.saveLayout);
    EXPECT_EQ(back.doc.sealed, c.sealed);
  }
}

// A wrong password, a changed byte or a cut file: the box of a wrong
// password and a fresh empty document, never the bytes as text; a block
// goes in not at all.
TEST_F(SaverTest, SealedFileRefusedLikeAWrongPassword) {
  EditorState& s = editor({"Geheim", ""});
  s.config.strongProtection = true;
  s.carried.documentPassword = "Kennwort";
  save();
  const std::string good = readBytes(host("BRIEF.TXT"));
  std::string flipped = good;
  flipped[flipped.size() - 5] ^= 1;
  const struct {
    const char* what;
    std::string bytes;
    const char* password;
  } cases[] = {
      {"wrong password", good, "kennwort"},
      {"no password", good, ""},
      {"changed byte", flipped, "Kennwort"},
      {"cut", good.substr(0, good.size() - 8), "Kennwort"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::permissions(host("BRIEF.TXT"), fs::perms::owner_all);
    writeBytes(host("BRIEF.TXT"), c.bytes);
    EditorState& back = editor({"Dokument", ""});
    back.carried.documentPassword = c.password;
    keys("\r");
    EXPECT_EQ(loadFile(back, FileKind::Block, "D:\\BRIEF.TXT", 3, 3), 0);
    EXPECT_EQ(loadedText(back), (Lines{"Dokument", ""}));
    EXPECT_NE(shownRow(18).find("ung\x81ltiges Pa\xE1wort"), std::string::npos) << shownRow(18);
    keys("\r");
    try {
      loadFile(back, FileKind::Document, "D:\\BRIEF.TXT", 1, 1);
      ADD_FAILURE() << "no restart";
    } catch (const RestartRequest& r) {
      EXPECT_TRUE(r.carried.loadName.empty());
      EXPECT_TRUE(r.carried.documentPassword.empty());
    }
  }
  // The right password inserts it as a block.
  writeBytes(host("BRIEF.TXT"), good);
  EditorState& block = editor({"Dokument", ""});
  block.carried.documentPassword = "Kennwort";
  EXPECT_EQ(loadFile(block, FileKind::Block, "D:\\BRIEF.TXT", 3, 3), 1);
  EXPECT_EQ(loadedText(block), (Lines{"Dokument", "", "Geheim", ""}));
}

// A sealed file bigger than the text memory is not read at all: the box of
// a text too long, and nothing of it in the text.
TEST_F(SaverTest, SealedFileTooBigForTheMemory) {
  EditorState& s = editor({std::string(20000, 'x'), ""});
  s.config.strongProtection = true;
  s.carried.documentPassword = "Kennwort";
  save();
  EditorState& back = editor({"Dokument", ""});
  machine_->textBudget = 10000;
  back.carried.documentPassword = "Kennwort";
  keys("\r");
  EXPECT_EQ(loadFile(back, FileKind::Block, "D:\\BRIEF.TXT", 3, 3), 0);
  EXPECT_EQ(loadedText(back), (Lines{"Dokument", ""}));
  EXPECT_NE(shownRow(18).find("Der Text ist zu lang"), std::string::npos) << shownRow(18);
}

// The rescue copy of a sealed text is sealed with its password and
// read-only, as its file is.
TEST_F(SaverTest, RescueCopyOfASealedTextIsSealed) {
  EditorState& s = editor({"Zeile eins", "zwei"});
  s.doc.sealed = true;
  s.carried.documentPassword = "Kennwort";
  backend_.lost = InputEvent::Kind::Hangup;
  EXPECT_THROW(rescueOnLostTerminal(s, [&] { waitForKey(s); }), ProgramEnd);
  backend_.lost = InputEvent::Kind::None;
  const std::string copy = readBytes(host("BRIEF.SAV"));
  EXPECT_EQ(copy.find("Zeile"), std::string::npos);
  EXPECT_EQ(openSealedBytes(copy, "Kennwort"), "Zeile eins\r\nzwei");
  EXPECT_EQ(fs::status(host("BRIEF.SAV")).permissions() & fs::perms::owner_write, fs::perms::none);
}

}  // namespace
}  // namespace orv

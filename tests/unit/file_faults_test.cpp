// Every host file call failing in turn - each open, read, write, flush,
// rename and close of a load, a save with backup, a block save, a print run
// into a file: the text in the editor is never lost, the file on disk is the
// old one or the new one whole, never a part, nothing temporary is left, and
// the user is told.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "files/document_lines.h"
#include "files/loader.h"
#include "files/saver.h"
#include "platform/disk/files.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/machine.h"
#include "platform/picture/png_image.h"
#include "platform/printer/printer_port.h"
#include "print/print_run.h"
#include "scratch_fs.h"
#include "textops/block_files.h"
#include "ui/runtime_errors.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using testing_fs::readBytes;
using testing_fs::writeBytes;

const HostCall kCalls[] = {HostCall::Open, HostCall::Read, HostCall::Write,
                           HostCall::Flush, HostCall::Rename, HostCall::Close};
const char* const kCallNames[] = {"open", "read", "write", "flush", "rename", "close"};

// Fails the nth call of one kind with err; counts whether it came.
struct OneFailure {
  HostCall call;
  int nth;
  int err;
  int seen = 0;
  bool fired = false;
  int operator()(HostCall c) {
    if (c != call || ++seen != nth) return 0;
    fired = true;
    return err;
  }
};

class FileFaults : public ::testing::Test {
 protected:
  EditorState& editor(const Lines& lines) {
    MachineSetup setup;
    setup.environment["ORVELLED_DRIVES"] = "D=" + root_;
    setup.environment["ORVELLED_LPT1"] = root_ + "/DRUCK.PRN";
    setup.hostCwd = root_;
    s_.reset();
    machine_ = std::make_unique<Machine>(backend_, setup);
    machine_->textBudget = int64_t{64} << 20;
    machine_->drives.selectDrive('D');
    s_ = std::make_unique<EditorState>(*machine_);
    EditorState& s = *s_;
    s.text.reset(1000);
    s.configRead = true;
    s.layout.leftMargin = 0;
    s.layout.rightMargin = 70;
    s.layout.rulerLine = std::string(80, '~');
    s.config.makeBackup = true;
    s.config.keepMarginOnPlainSave = false;
    s.doc.dir = "D:";
    s.doc.name = "BRIEF.TXT";
    s.doc.path = "D:\\BRIEF.TXT";
    s.carried.helpPath = "D:\\ORVELLED.DOC";
    s.doc.askNameOnSave = false;
    s.layout.saveLayout = false;
    for (size_t i = 0; i < lines.size(); ++i) s.text.setLine(static_cast<int32_t>(i + 1), lines[i]);
    s.text.extendTo(static_cast<int32_t>(lines.size()));
    s.text.setModified(true);
    return s;
  }
  Lines text() const {
    Lines out;
    for (int32_t n = 1; n <= s_->text.lineCount(); ++n) out.push_back(s_->text.line(n));
    return out;
  }
  // What the error box showed at its key wait.
  std::string boxRow() const {
    std::string out;
    for (int c = 1; c <= 80; ++c) out += static_cast<char>(backend_.lastVideo.ch(18, c));
    return out;
  }
  void typeKeys(const std::string& text) {
    for (char c : text) backend_.pushKey(KeyEvent{std::string(1, c)});
  }
  bool boxShows(int number) const {
    const std::string message = runtimeErrorMessage(number);
    return boxRow().find(message.substr(message.find_first_not_of(' '), 20)) != std::string::npos;
  }
  std::string onDisk(const std::string& name) const {
    return fs::exists(root_ + "/" + name) ? readBytes(root_ + "/" + name) : "(keine Datei)";
  }
  std::vector<std::string> leftovers() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(root_))
      if (e.path().filename().string().rfind(".orv", 0) == 0) out.push_back(e.path().filename().string());
    return out;
  }

  testing_fs::ScratchDir scratch_{"faults"};
  const std::string root_ = scratch_.path();
  HeadlessBackend backend_;
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<EditorState> s_;
};

// The old file, its backup and the text in the editor through every
// failure of a save; the message of the error is shown.
TEST_F(FileFaults, SaveWithBackupNeverLosesTheOldFileOrTheText) {
  const std::string old = "alter Text\r\nzweite Zeile\r\n";
  const Lines typed = {"neuer Text", "noch eine Zeile", "Ende"};
  const std::string saved = "neuer Text\r\nnoch eine Zeile\r\nEnde";
  for (int k = 0; k < 6; ++k) {
    for (int nth = 1; nth <= 4; ++nth) {
      for (int err : {EIO, ENOSPC}) {
        SCOPED_TRACE(std::string(kCallNames[k]) + " #" + std::to_string(nth) + " errno " + std::to_string(err));
        fs::remove_all(root_);
        fs::create_directories(root_);
        writeBytes(root_ + "/BRIEF.TXT", old);
        fs::remove(root_ + "/BRIEF.BAK");
        EditorState& s = editor(typed);
        OneFailure fail{kCalls[k], nth, err};
        machine_->drives.injectFault = std::ref(fail);
        // Esc closes the error box and cancels any question that follows.
        for (int i = 0; i < 8; ++i) backend_.pushKey(KeyEvent{"\x1b"});
        saveDocument(s, 1, s.text.lineCount(), FileKind::Document, s.doc.path);
        machine_->drives.injectFault = nullptr;
        backend_.setScript({});

        EXPECT_EQ(text(), typed) << "the text in the editor";
        EXPECT_TRUE(leftovers().empty()) << leftovers().front();
        const std::string onDisk = readBytes(root_ + "/BRIEF.TXT");
        if (fs::exists(root_ + "/BRIEF.BAK")) {
          EXPECT_EQ(readBytes(root_ + "/BRIEF.BAK"), old);
        }
        if (!s.text.modified()) {
          EXPECT_EQ(onDisk, saved);
          continue;
        }
        EXPECT_TRUE(fail.fired);
        EXPECT_EQ(onDisk, old) << "a failed save leaves the old file whole";
        const int number = errnoToRuntimeError(err, true);
        std::string message = runtimeErrorMessage(number);
        message = message.substr(0, std::min<size_t>(message.size(), 20));
        // The message of the error, or the question whether to save without
        // the backup copy that could not be made.
        const std::string shown = boxRow();
        EXPECT_TRUE(shown.find(message.substr(message.find_first_not_of(' '))) != std::string::npos ||
                    shown.find("Keine Sicherungskopie") != std::string::npos)
            << "box: |" << shown << "| wanted |" << message << "|";
      }
    }
  }
}

// A big text is written in several pieces: a write that fails on a later
// piece, or the flush after them, leaves the old file whole and no part
// of the new one behind.
TEST_F(FileFaults, FailureAfterTheFirstPieceLeavesTheOldFile) {
  const std::string old = "alter Text\r\n";
  Lines typed;
  // About 11 MB: three pieces.
  for (int i = 0; i < 14; ++i) typed.push_back(std::string(800000, static_cast<char>('A' + i)));
  const struct {
    HostCall call;
    int nth;
  } cases[] = {{HostCall::Write, 2}, {HostCall::Write, 3}, {HostCall::Flush, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nth);
    writeBytes(root_ + "/BRIEF.TXT", old);
    EditorState& s = editor(typed);
    OneFailure fail{c.call, c.nth, ENOSPC};
    machine_->drives.injectFault = std::ref(fail);
    for (int i = 0; i < 8; ++i) backend_.pushKey(KeyEvent{"\x1b"});
    saveDocument(s, 1, s.text.lineCount(), FileKind::Document, s.doc.path);
    machine_->drives.injectFault = nullptr;
    backend_.setScript({});
    EXPECT_TRUE(fail.fired);
    EXPECT_TRUE(s.text.modified());
    EXPECT_TRUE(readBytes(root_ + "/BRIEF.TXT") == old);
    EXPECT_TRUE(leftovers().empty());
    EXPECT_TRUE(text() == typed);
  }
}

// A load whose open or read fails says so and leaves the file alone; the
// editor's own text is not touched by a failed open, and what a failed
// read left counts as part of the file, which no save puts over it
// unasked.
TEST_F(FileFaults, LoadFailuresAreReported) {
  // Two pieces of 64 KB at least, so that a read can fail after the first.
  std::string bytes;
  for (int i = 0; bytes.size() < 100000; ++i) bytes += "Zeile " + std::to_string(i) + " mit etwas Text\r\n";
  const struct {
    HostCall call;
    int nth;
  } cases[] = {{HostCall::Open, 1}, {HostCall::Open, 2}, {HostCall::Read, 1},
               {HostCall::Read, 2}, {HostCall::Read, 3}};
  const Lines whole = splitDocumentLines(bytes);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.call == HostCall::Open ? "open" : "read") + " #" + std::to_string(c.nth));
    fs::remove_all(root_);
    fs::create_directories(root_);
    writeBytes(root_ + "/IN.TXT", bytes);
    EditorState& s = editor({"bisher"});
    s.text.reset(20000);
    s.text.setLine(1, "bisher");
    s.text.extendTo(1);
    OneFailure fail{c.call, c.nth, EIO};
    machine_->drives.injectFault = std::ref(fail);
    for (int i = 0; i < 8; ++i) backend_.pushKey(KeyEvent{"\x1b"});
    loadFile(s, FileKind::Document, "D:\\IN.TXT", 1, 1);
    machine_->drives.injectFault = nullptr;
    backend_.setScript({});
    EXPECT_TRUE(fail.fired);
    EXPECT_NE(boxRow().find("Peripherieger"), std::string::npos) << boxRow();
    EXPECT_EQ(readBytes(root_ + "/IN.TXT"), bytes);
    Lines now = text();
    while (now.size() > 1 && now.back().empty()) now.pop_back();  // the empty line after the last
    if (now != Lines{"bisher"} && now != whole) {
      EXPECT_TRUE(s.doc.partlyLoaded) << "part of the file (" << now.size() << " lines), taken for all of it";
    }
  }
}

// A block saved to a file of its own goes the same safe way: a failure
// leaves the file it was to replace (or no file) and the document as they
// were, and says so.
TEST_F(FileFaults, BlockSaveNeverLeavesAPartOfTheBlock) {
  const Lines doc = {"erste Zeile", "zweite Zeile", "dritte Zeile", "vierte Zeile"};
  const std::string old = "alter Block\r\n";
  const std::string block = "zweite Zeile\r\ndritte Zeile";
  for (bool existed : {true, false}) {
    for (int k = 0; k < 6; ++k) {
      for (int nth = 1; nth <= 3; ++nth) {
        for (int err : {EIO, ENOSPC}) {
          SCOPED_TRACE(std::string(existed ? "over a file, " : "new file, ") + kCallNames[k] + " #" +
                       std::to_string(nth) + " errno " + std::to_string(err));
          fs::remove_all(root_);
          fs::create_directories(root_);
          writeBytes(root_ + "/BRIEF.TXT", "das Dokument\r\n");
          if (existed) writeBytes(root_ + "/BLOCK.TXT", old);
          EditorState& s = editor(doc);
          s.text.setBlock(2, 3);
          typeKeys("block.txt\r");
          if (existed) typeKeys("J");
          for (int i = 0; i < 8; ++i) backend_.pushKey(KeyEvent{"\x1b"});
          OneFailure fail{kCalls[k], nth, err};
          machine_->drives.injectFault = std::ref(fail);
          saveBlock(s);
          machine_->drives.injectFault = nullptr;
          backend_.setScript({});

          EXPECT_EQ(text(), doc);
          EXPECT_EQ(s.text.modified(), 1) << "a block save leaves the document's mark alone";
          EXPECT_EQ(s.doc.path, "D:\\BRIEF.TXT");
          EXPECT_EQ(onDisk("BRIEF.TXT"), "das Dokument\r\n");
          EXPECT_TRUE(leftovers().empty()) << leftovers().front();
          if (existed && fs::exists(root_ + "/BLOCK.BAK")) {
            EXPECT_EQ(onDisk("BLOCK.BAK"), old);
          }
          const std::string now = onDisk("BLOCK.TXT");
          if (now == block) continue;
          EXPECT_TRUE(fail.fired);
          EXPECT_EQ(now, existed ? old : "(keine Datei)") << "a failed block save writes no part of the block";
          EXPECT_TRUE(boxShows(errnoToRuntimeError(err, true)) ||
                      boxRow().find("Keine Sicherungskopie") != std::string::npos)
              << "box: |" << boxRow() << "|";
        }
      }
    }
  }
}

// A print run into a file that fails at its open, at any write or at the
// close shows the printer's message, and the file keeps what it held.
TEST_F(FileFaults, PrintIntoAFileFailsWholeAndSaysSo) {
  Lines doc;
  // About 70 KB: the run goes to the file in several pieces.
  for (int i = 0; i < 1500; ++i) doc.push_back("Zeile " + std::to_string(i) + std::string(40, '.'));
  std::string whole;
  for (const std::string& l : doc) whole += l + "\r\n";
  whole += "\f";
  const std::string before = "ein frueherer Druck\r\n\f";
  const struct {
    HostCall call;
    int nth, err, number;
  } cases[] = {
      {HostCall::Open, 1, EACCES, kPrinterNotAvailable}, {HostCall::Write, 1, EIO, kPrinterDeviceFault},
      {HostCall::Write, 2, ENOSPC, kPrinterDiskFull},    {HostCall::Write, 4, EIO, kPrinterDeviceFault},
      {HostCall::Close, 1, EIO, kPrinterDeviceFault},    {HostCall::Close, 1, ENOSPC, kPrinterDiskFull},
      {HostCall::Write, 99, EIO, 0},
  };
  for (const bool existed : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(existed ? "into a file, " : "a new file, ") + std::to_string(static_cast<int>(c.call)) +
                   " #" + std::to_string(c.nth));
      fs::remove(root_ + "/DRUCK.PRN");
      if (existed) writeBytes(root_ + "/DRUCK.PRN", before);
      EditorState& s = editor(doc);
      s.text.reset(2000);
      for (size_t i = 0; i < doc.size(); ++i) s.text.setLine(static_cast<int32_t>(i + 1), doc[i]);
      s.text.extendTo(static_cast<int32_t>(doc.size()));
      s.layout.printerPort = "LPT1:";
      s.layout.paperType = 2;
      s.layout.linesPerPage = 0;
      s.layout.topMargin = 0;
      for (int i = 0; i < 4; ++i) backend_.pushKey(KeyEvent{"\x1b"});
      OneFailure fail{c.call, c.nth, c.err};
      machine_->drives.injectFault = std::ref(fail);
      printLines(s, 1, s.text.lineCount());
      machine_->drives.injectFault = nullptr;
      backend_.setScript({});
      EXPECT_EQ(text(), doc);
      if (c.number == 0) {
        EXPECT_EQ(onDisk("DRUCK.PRN"), (existed ? before : "") + whole);
        continue;
      }
      EXPECT_TRUE(fail.fired);
      EXPECT_TRUE(boxShows(c.number)) << "box: |" << boxRow() << "|";
      EXPECT_EQ(onDisk("DRUCK.PRN"), existed ? before : "(keine Datei)") << "no part of the failed run stays";
    }
  }
}

// A print run into a command (a port set to "|command") whose pipe fails
// says so; one that goes through is no error.
TEST_F(FileFaults, PrintIntoACommandThatFailsSaysSo) {
  Lines doc(1500, std::string(45, 'x'));
  // The run that goes through first: nothing shown before it.
  for (const int nth : {99, 1, 3}) {
    SCOPED_TRACE(nth);
    EditorState& s = editor(doc);
    s.text.reset(2000);
    for (size_t i = 0; i < doc.size(); ++i) s.text.setLine(static_cast<int32_t>(i + 1), doc[i]);
    s.text.extendTo(static_cast<int32_t>(doc.size()));
    machine_->setenv("ORVELLED_LPT2", "|cat");
    s.layout.printerPort = "LPT2:";
    s.layout.linesPerPage = 0;
    for (int i = 0; i < 4; ++i) backend_.pushKey(KeyEvent{"\x1b"});
    OneFailure fail{HostCall::Write, nth, EIO};
    machine_->drives.injectFault = std::ref(fail);
    printLines(s, 1, s.text.lineCount());
    machine_->drives.injectFault = nullptr;
    backend_.setScript({});
    EXPECT_EQ(fail.fired, nth != 99);
    EXPECT_EQ(boxShows(kPrinterDeviceFault), nth != 99) << "box: |" << boxRow() << "|";
  }
}

// The preview's page image over an older one: a failure anywhere leaves
// the older image whole and is returned as the error of the call.
TEST_F(FileFaults, PageImageReplacesTheOldOneWholeOrNotAtAll) {
  RgbImage older, newer;
  older.width = newer.width = 4;
  older.height = newer.height = 3;
  older.pixels.assign(12, 0x0000FFu);
  newer.pixels.assign(12, 0xFF0000u);
  for (int k = 0; k < 6; ++k) {
    for (int nth = 1; nth <= 2; ++nth) {
      SCOPED_TRACE(std::string(kCallNames[k]) + " #" + std::to_string(nth));
      editor({""});
      ASSERT_EQ(writePng(machine_->drives, "D:\\SEITE.PNG", older), 0);
      const std::string before = onDisk("SEITE.PNG");
      OneFailure fail{kCalls[k], nth, EIO};
      machine_->drives.injectFault = std::ref(fail);
      const int err = writePng(machine_->drives, "D:\\SEITE.PNG", newer);
      machine_->drives.injectFault = nullptr;
      // The image goes through the host calls a failure can hit.
      if (nth == 1 && (kCalls[k] == HostCall::Open || kCalls[k] == HostCall::Write)) {
        EXPECT_TRUE(fail.fired);
      }
      EXPECT_TRUE(leftovers().empty()) << leftovers().front();
      RgbImage now;
      ASSERT_TRUE(readPng(root_ + "/SEITE.PNG", now));
      if (err == 0) {
        EXPECT_EQ(now.pixels, newer.pixels);
      } else {
        EXPECT_TRUE(fail.fired);
        EXPECT_EQ(onDisk("SEITE.PNG"), before);
      }
    }
  }
}

}  // namespace
}  // namespace orv

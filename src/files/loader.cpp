#include "files/loader.h"

#include <algorithm>
#include <optional>

#include "platform/keys.h"
#include "core/display.h"
#include "edit/editing.h"
#include "core/control_flow.h"
#include "edit/reflow.h"
#include "core/string_helpers.h"
#include "ui/key_wait.h"
#include "files/document_format.h"
#include "files/document_lines.h"
#include "files/name_field.h"
#include "files/saver.h"
#include "files/state_layout.h"
#include "platform/file_stamp.h"
#include "platform/files.h"
#include "ui/dialog_scope.h"
#include "ui/runtime_errors.h"
#include "ui/window_services.h"
#include "platform/dos_path.h"

namespace orv {

namespace {

const char* const kWrongPassword = " ung\x81ltiges Pa\xE1wort !!    -- Taste dr\x81" "cken -- ";
const char* const kTooLong = "  Der Text ist zu lang   -- Taste dr\x81" "cken --  ";
const char* const kPressKey = "   -- Taste dr\x81" "cken -- ";

// The name as the dialog shows it: padded to 65, or "..." and its tail.
std::string shownName(const std::string& name) {
  if (name.size() < 65) return name + std::string(65 - name.size(), ' ');
  if (name.size() == 65) return name;
  return "..." + name.substr(name.size() - 62);
}

void applyLayout(EditorState& s, const std::string& line) {
  DocumentLayout l = layoutOf(s);
  parseLayoutLine(line, l);
  // Values the margin dialog would never give are taken as far as the
  // screen allows: the text must stay on it and keep a positive width.
  l.leftMargin = std::clamp(l.leftMargin, 0, 58);
  l.rightMargin = std::clamp(l.rightMargin, l.leftMargin + 1, 78);
  setLayout(s, l);
}

// Without a layout line the text shows its margins: the smallest
// indentation on the left, the longest line on the right.
void deriveMargins(EditorState& s) {
  TextBuffer& b = s.buffer;
  const int32_t last = b.lineCount - 1;
  int left = 78;
  int right = 0;
  for (int32_t n = 1; n <= last; ++n) {
    const std::string& line = b.line(n);
    const size_t first = line.find_first_not_of(' ');
    const int indent = static_cast<int>(first == std::string::npos ? line.size() : first);
    left = std::min(left, indent);
    right = std::max(right, static_cast<int>(std::min<size_t>(line.size(), 100000)));
    if (indent == 0 && right == 78) break;
  }
  if (last < 1) left = 0;
  if (left + 20 > right) right = 78;
  // An indentation that leaves no room for text is not taken as a margin.
  left = std::min(left, right - 1);
  s.leftMargin = left;
  s.rightMargin = std::min(right, 78);
  if (s.leftMargin > 0) {
    const size_t cut = static_cast<size_t>(s.leftMargin);
    for (int32_t n = 1; n <= b.lineCount; ++n) b.dropFront(n, cut);
  }
}

// A hint that waits for a key, in the style of the space check's.
void hintAndWait(EditorState& s, const std::string& text) {
  const std::string rows = saveScreenRows(s, 17, 19);
  showMessage(s, text, " Hinweis ", s.colours.colorKeyName, s.colours.colorFrame, 17);
  s.screen().showCursor(false);
  waitForKeyboard(s);
  s.lastKeyTime = s.machine.steadySeconds();
  restoreScreenRows(s, rows, 17);
}

// How the whole file ends its lines and holds its characters: a first pass,
// since a file may change its ways far behind its start.
HostTextScan scanFile(EditorState& s, const std::string& name) {
  HostTextScan scan;
  readFileChunks(s.machine.drives, name, [&](const char* data, size_t size) {
    scan.feed(data, size);
    return true;
  });
  return scan;
}

// A rescue copy (NAME.SAV, NAME.SV1, ...) written after the file was: the
// text of the copy may be what the user last had.
void mentionNewerRescueCopy(EditorState& s, const std::string& name, const FileStamp& stamp) {
  std::string newest;
  for (const std::string& copy : rescueCopyNames(name)) {
    const FileStamp c = fileStamp(s.machine.drives, copy);
    if (!c.exists) break;  // the copies are numbered without gaps
    if (c.modifiedNs > stamp.modifiedNs) newest = copy;
  }
  if (newest.empty()) return;
  hintAndWait(s, " Die Rettungskopie " + trimRight(fitText(dosFileName(newest), 12)) + " ist neuer als die Datei" +
                     kPressKey);
}

}  // namespace

int32_t loadFile(EditorState& s, const std::string& kind, const std::string& fileName, int32_t firstLine,
                 int32_t wrapFrom) {
  const bool document = kind == kKindDocument;
  Screen& sc = s.screen();
  TextBuffer& b = s.buffer;
  const std::string name = document ? normaliseFileName(s, fileName, true, 0, 0) : fileName;

  if (checkRuntime(s, checkReadable(s.machine.drives, name))) {
    if (document) s.loadName.clear();
    return 0;
  }
  showMessage(s, "  Die Datei wird geladen ...  ", " Hinweis ", s.colours.colorDialogFg,
              s.colours.colorDialogBg, 13);
  if (document) {
    b.reset(b.maxLines());
    s.lineMarkers.fill(0);
    s.saveLayout = "N";
  }

  const int32_t maxLines = b.maxLines();
  int32_t index = firstLine;
  int fileLine = 0;
  bool firstWasMarker = false;
  bool sawPasswordLine = false;
  bool wrongPassword = false;
  bool tooLong = false;
  bool full = false;  // lines were left in the file for want of room
  // The whole file is looked at once before it is read.
  const FileStamp stamp = fileStamp(s.machine.drives, name);
  const HostTextScan scan = scanFile(s, name);
  const bool decodeUtf8 = scan.encoding() == TextEncoding::Utf8;
  if (document) b.utf8Sequences = scan.encoding() == TextEncoding::Utf8Foreign;

  // The lines are re-broken as they are read when that surely ends where
  // reading them all and then re-breaking would: with room for every line
  // read, all lines the breaking adds and the longest the text can grow on
  // the way. A protected file is deciphered first, and a text running
  // short of memory or lines is read again the plain way.
  std::optional<ReflowingWriter> writer;
  bool mayReflow = wrapFrom == firstLine && b.lastTextLine() < firstLine;
  bool gaveUp = false;
  const DocumentLayout layoutBefore = layoutOf(s);
  const int64_t bytesBefore = b.bytesUsed();
  int64_t charsRead = 0;
  auto writerFits = [&] {
    const int64_t lines = int64_t{index} + writer->insertedLines() + 1;
    return lines < maxLines && bytesBefore + charsRead + writer->growthBound() +
                                       TextBuffer::kLineOverhead * lines + 15000 <=
                                   s.machine.textBudget;
  };

  auto checkPassword = [&](std::string_view line) {
    sawPasswordLine = true;
    // A protected file cannot be opened without its password (as from the
    // command line, where none can be given).
    if (s.documentPassword.empty() || line.substr(9) != passwordCheckValue(s.documentPassword))
      wrongPassword = true;
  };
  auto store = [&](std::string_view raw) {
    if (index > maxLines) {
      full = true;
      return false;
    }
    // A UTF-8 file is edited in CP437 (never a protected one: its bytes are
    // cipher).
    std::string decoded;
    if (decodeUtf8 && !sawPasswordLine) decoded = utf8LineToCp437(raw);
    const std::string_view line = decodeUtf8 && !sawPasswordLine ? std::string_view(decoded) : raw;
    if (index == firstLine && mayReflow && !sawPasswordLine && s.rightMargin - s.leftMargin >= 1)
      writer.emplace(b, s.rightMargin - s.leftMargin, firstLine);
    if (writer) {
      if (gaveUp) return false;
      writer->add(line);
      charsRead += static_cast<int64_t>(line.size());
      ++index;
      if (!writerFits()) gaveUp = true;
      return !gaveUp;
    }
    b.setLine(index, std::string(line));
    if (!hasRoom(s)) {
      tooLong = true;
      return false;
    }
    ++index;
    return true;
  };
  auto take = [&](std::string_view line) {
    const int k = fileLine++;
    if (k == 0 || (k == 1 && firstWasMarker)) {
      const std::string head(line.substr(0, 9));
      if (isMarkerLine(head)) {
        if (k == 0) firstWasMarker = true;
        if (isPasswordLine(head)) {
          checkPassword(line);
          return !wrongPassword;
        }
        // Only the first line can carry the layout.
        if (k == 0 && document && isLayoutLine(head)) applyLayout(s, std::string(line));
        return true;
      }
    }
    return store(line);
  };

  const long long fileBytes = fileLength(s.machine.drives, name);
  auto readText = [&] {
    DocumentLineSplitter splitter(take);
    bool firstPiece = true;
    const int err = readFileChunks(s.machine.drives, name, [&](const char* data, size_t size) {
      if (!firstPiece) return splitter.feed(data, size);
      firstPiece = false;
      splitter.useLineEnd(scan.lineEnd());
      const bool go = splitter.feed(data, size);
      // The lines of the first piece tell how many the whole file will
      // have; room for them, and for those re-breaking adds, is made at once.
      if (go && fileBytes > static_cast<long long>(size) && index > firstLine) {
        const int32_t added = writer ? writer->insertedLines() : 0;
        const double perByte = static_cast<double>(index - firstLine + added) / static_cast<double>(size);
        const double expected = static_cast<double>(index + added) + perByte * static_cast<double>(fileBytes - size);
        b.reserve(static_cast<int32_t>(std::min(expected * 1.3, static_cast<double>(maxLines))));
        // A file that will not or only just fit is read the plain way from
        // here, rather than found out at its end and read twice.
        const double bytes = static_cast<double>(bytesBefore + fileBytes + 15000) +
                             static_cast<double>(TextBuffer::kLineOverhead) * expected * 1.1;
        if (writer && (expected * 1.1 >= maxLines || bytes > static_cast<double>(s.machine.textBudget))) {
          gaveUp = true;
          return false;
        }
      }
      return go;
    });
    splitter.finish();
    // The first line, and the second after a marker line, is read even at
    // the end of the file: an empty file gives one empty text line.
    if (!wrongPassword && !tooLong && !gaveUp) {
      if (fileLine == 0) take("");
      if (fileLine == 1 && firstWasMarker && !wrongPassword) take("");
    }
    if (writer && !gaveUp) {
      writer->finish();
      gaveUp = !writerFits();
    }
    return err;
  };

  int err = readText();
  if (gaveUp) {
    if (document) {
      b.reset(b.maxLines());
    } else {
      for (int32_t n = firstLine; n < writer->nextLine(); ++n) b.setLine(n, "");
    }
    setLayout(s, layoutBefore);
    writer.reset();
    mayReflow = false;
    gaveUp = false;
    index = firstLine;
    fileLine = 0;
    firstWasMarker = sawPasswordLine = wrongPassword = tooLong = full = false;
    charsRead = 0;
    err = readText();
  }
  checkRuntime(s, err);

  if (wrongPassword) {
    showError(s, kWrongPassword);
    if (!document) {
      for (int32_t n = firstLine; n < index; ++n) b.setLine(n, "");
      return 0;
    }
    changeToDirectoryOf(s, s.helpPath);
    sc.cls();
    CarriedValues carried;
    carried.helpPath = s.helpPath;
    carried.calcMemory = s.calcMemory;
    carried.noAutoLoad = 1;
    restartEditor(carried);
  }
  // A block file that does not fit goes in not at all rather than in part:
  // the text is left as it was.
  if (!document && (tooLong || full)) {
    for (int32_t n = firstLine; n <= index && n <= b.capacity(); ++n) b.setLine(n, "");
    showError(s, "  Der Text w\x81rde zu lang werden  -- Taste dr\x81" "cken --  ");
    return 0;
  }
  if (tooLong) showError(s, kTooLong);
  b.lineCount = std::clamp(index, 1, maxLines);
  const int32_t linesRead = index - firstLine;
  if (full)
    showError(s, " Die Datei ist zu gro\xE1: nur " + std::to_string(linesRead) + " Zeilen geladen" + kPressKey);

  if (!document) s.lastBlockFile = name;

  // A password given for a file without a password line does not touch the
  // text: deciphering plain lines would garble them, and a typo in the name
  // field must not do that. The password still protects the next save.
  if (!s.documentPassword.empty() && sawPasswordLine) {
    const int key = textKey(s.documentPassword);
    showMessage(s, "  Der Text wird entschl\x81sselt       ", " Hinweis ", s.colours.colorDialogFg,
                s.colours.colorDialogBg, 13);
    const bool clockWasOn = s.clockOn;
    s.clockOn = false;
    for (int32_t n = firstLine; n <= b.lineCount; ++n) {
      const std::string& line = b.line(n);
      if (!line.empty()) b.setLine(n, decryptLine(line, key));
      sc.printAt(14, 36, std::to_string(n));
      // Let the count be seen moving on a long text.
      if ((n & 4095) == 0) s.machine.present();
    }
    s.clockOn = clockWasOn;
  }

  int32_t count = b.lineCount;
  int32_t from = wrapFrom;
  if (writer) {
    // The writer broke every line; reflowLines only settles the count.
    count += writer->insertedLines();
    from = writer->nextLine();
  }
  reflowLines(s, b, s.leftMargin, s.rightMargin, count, from);
  b.lineCount = count;

  if (document) {
    s.topLine = 1;
    s.curLine = 1;
    s.curRow = s.firstTextRow;
    s.blockStart = 0;
    s.blockEnd = 0;
    s.askNameOnSave = 0;
    s.modified = 0;
    adoptDocumentPath(s, name);
    if (s.saveLayout == "N") deriveMargins(s);
    s.curCol = s.leftMargin + 2;
    // A save writes the file back as it came, and asks before it puts
    // part of a file, or an old text, over what is on the disk.
    s.docLineEnd = scan.savedLineEnd();
    s.docEncoding = sawPasswordLine ? TextEncoding::Cp437 : scan.encoding();
    s.docPartlyLoaded = full || tooLong;
    s.docStamp = stamp;
    drawFrame(s);
    redrawWindow(s);
    if (s.docEncoding == TextEncoding::Utf8Foreign)
      hintAndWait(s, " Die Datei hat Zeichen, die ich nicht zeigen kann" + std::string(kPressKey));
    mentionNewerRescueCopy(s, s.docPath, stamp);
  }
  return linesRead;
}

void loadDialog(EditorState& s, const std::string& kind, const std::string& initialName) {
  const bool document = kind == kKindDocument;
  Screen& sc = s.screen();
  const ColourSet& c = s.colours;
  const std::string ownPassword = s.documentPassword;

  sc.color(c.colorDialogFg, c.colorDialogBg);
  drawBoxFrame(s, 65, 6);
  sc.printAt(8, 6, "[\xF0]");
  sc.printAt(6, 7, kind + " Laden \xC4\xC4\xC4\xC4");
  sc.showCursor(false);
  if (document) {
    while (!askSaveChanges(s)) {
    }
    repaintTextRows(s, 17);
  }
  sc.color(c.colorDialogFg, c.colorDialogBg);
  KeyCode helpName = s.config.keyHelp;
  renderKeyName(sc, helpName, 0, 0);
  sc.printAt(8, 9, " " + helpName + " - Anzeige der Dateinamen ");
  sc.printAt(7, 6, shownName(initialName));

  NameFieldResult r;
  {
    DialogScope scope(s, "namen.edi", nameDialogZones());
    r = nameField(s, initialName, true, 7, 6, c.colorDialogInput, kind, true);
  }
  if (r.text.empty()) {
    repaintTextRows(s, 6);
    return;
  }
  std::string name = r.text;
  std::string password;
  const size_t semicolon = name.find(';');
  if (semicolon != std::string::npos) {
    password = name.substr(semicolon + 1, 12);
    name.resize(semicolon);
  }
  s.documentPassword = password;
  sc.color(c.colorDialogFg, c.colorDialogBg);
  // A Linux path means here what it means on the command line.
  name = s.machine.drives.fromUserPath(name);
  name = normaliseFileName(s, name, true, 7, 6);

  if (document) {
    if (checkRuntime(s, checkReadable(s.machine.drives, name))) {
      s.documentPassword = ownPassword;
      repaintTextRows(s, 6);
      return;
    }
    CarriedValues carried;
    carried.helpPath = s.helpPath;
    carried.calcMemory = s.calcMemory;
    carried.documentPassword = password;
    // The start-up gives a name without a dot the default extension; the
    // dot says the name is already complete.
    carried.loadName = dosFileName(name).find('.') == std::string::npos ? name + "." : name;
    restartEditor(carried);
  }
  // The block's password serves this one file; the document keeps its own.
  loadFile(s, kKindBlock, name, s.buffer.lineCount + 1, s.buffer.lineCount + 1);
  s.documentPassword = ownPassword;
}

}  // namespace orv

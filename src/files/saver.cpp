#include "files/saver.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#include "platform/machine/keys.h"
#include "ui/key_wait.h"
#include "core/display.h"
#include "core/string_helpers.h"
#include "files/document_format.h"
#include "files/journal_recovery.h"
#include "files/loader.h"
#include "files/file_names.h"
#include "files/file_selector.h"
#include "files/document_lines.h"
#include "platform/disk/file_stamp.h"
#include "platform/disk/files.h"
#include "platform/disk/private_file.h"
#include "platform/disk/safe_save.h"
#include "platform/machine/sealed_text.h"
#include "ui/help_viewer.h"
#include "ui/click_zones.h"
#include "ui/dialog_scope.h"
#include "ui/progress_box.h"
#include "ui/runtime_errors.h"
#include "ui/window_services.h"
#include "platform/machine/dos_errors.h"
#include "platform/disk/dos_path.h"

namespace orv {

namespace {

// A margin that was the file's own indentation goes back into the lines,
// whatever the configuration says for margins set in the editor.
int plainIndent(const EditorState& s) {
  return !s.layout.saveLayout && (s.config.keepMarginOnPlainSave || s.doc.marginFromText) ? s.layout.leftMargin : 0;
}

// A line as the file holds it: a UTF-8 file gets its characters back in
// UTF-8, and one with characters the editor cannot show keeps its own
// sequences while typed characters are written in UTF-8 too.
void appendHostLine(const EditorState& s, std::string& out, std::string_view line) {
  switch (s.doc.encoding) {
    case TextEncoding::Utf8: appendCp437AsUtf8(out, line); return;
    case TextEncoding::Utf8Foreign: appendMendedUtf8(out, line); return;
    case TextEncoding::Cp437: break;
  }
  out += line;
}

// A CR or a Ctrl-Z in line. This runs over every line at each save, so it
// looks at eight characters at a time for any control character first;
// text seldom holds one.
bool holdsLineBreaker(std::string_view line) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  size_t i = 0;
  for (; i + 8 <= line.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, line.data() + i, 8);
    // A byte below 0x20 sets its top bit here (exact for bytes below 0x80).
    if (((w - kOnes * 0x20) & ~w & (kOnes * 0x80)) == 0) continue;
    for (size_t k = i; k < i + 8; ++k)
      if (line[k] == '\r' || line[k] == '\x1A') return true;
  }
  for (; i < line.size(); ++i)
    if (line[i] == '\r' || line[i] == '\x1A') return true;
  return false;
}

bool holdsLineBreakers(const EditorState& s, int32_t first, int32_t last) {
  for (int32_t n = first; n <= last; ++n)
    if (holdsLineBreaker(s.text.line(n))) return true;
  return false;
}

// What ends the lines of a save whose lines are enciphered with password
// (none: plain or sealed).
std::string savedLineEnd(const EditorState& s, int32_t first, int32_t last, const std::string& password) {
  // A protected file is always written the editor's own way.
  if (!password.empty()) return "\r\n";
  // A CR or a Ctrl-Z inside a line (read from a file whose lines end at LF,
  // where both are characters) would end the line or the whole text when
  // read back from a file ending its lines with CR LF: such a text goes
  // out with LF.
  if (s.doc.lineEnd == "\r\n" && holdsLineBreakers(s, first, last)) return "\n";
  return s.doc.lineEnd;
}

// The bytes behind the Ctrl-Z go back behind the text where a reader stops
// at that code again: in a plain file with CR LF line ends. Behind
// enciphered lines, or LF ones, they would be read as text.
bool tailGoesOut(const EditorState& s, int32_t first, int32_t last, const std::string& password) {
  return s.doc.tailSize > 0 && static_cast<long long>(s.doc.tail.size()) == s.doc.tailSize &&
         savedLineEnd(s, first, last, password) == "\r\n" && password.empty();
}

// The file image of lines first..last: optional layout and password lines,
// then the text; the last buffer line has no line end, and an empty one
// adds nothing. Lines end as they did in the file the text came from. A
// whole document ends as its file did: without a line end when it had
// none, and with what stood behind a Ctrl-Z. The image goes out in pieces
// of a few megabytes, so that a big text never needs a second copy of
// itself in memory.
BytePieces documentBytes(const EditorState& s, int32_t first, int32_t last, bool withLayout,
                         const std::string& password, bool wholeDocument) {
  const std::string lineEnd = savedLineEnd(s, first, last, password);
  // The empty line after the text stands for the end of the last line,
  // which the file may not have had.
  const int32_t unended = wholeDocument && !s.doc.finalLineEnd && last > first && s.text.line(last).empty() ? last - 1 : 0;
  const std::string tail = wholeDocument && tailGoesOut(s, first, last, password) ? s.doc.tail : std::string();
  std::string head;
  if (password.empty() && s.doc.bom) head += kUtf8Bom;
  if (withLayout) head += formatLayoutLine(s.layout) + lineEnd;
  int key = 0;
  if (!password.empty()) {
    head += "REM @@pw:" + passwordCheckValue(password) + lineEnd;
    key = textKey(password);
  }
  const std::string indent(static_cast<size_t>(password.empty() ? std::max(0, plainIndent(s)) : 0), ' ');
  const bool lfEnds = lineEnd == "\n";
  // A UTF-8 document's codes go out as the bytes they stand for.
  std::shared_ptr<const CodeBytes> codes;
  if (password.empty() && s.text.charset().isUnicode()) codes = std::make_shared<const CodeBytes>(s.text.charset());
  return [&s, first, last, password, lineEnd, lfEnds, head, key, indent, unended, tail, codes](
             const std::function<void(std::string_view)>& put) {
    constexpr size_t kPiece = size_t{4} << 20;
    std::string out;
    out.reserve(kPiece + 4096);
    out += head;
    // A line that ends softly goes on in the next one: no line end between,
    // and no indentation in front of the rest. Enciphered lines are written
    // the editor's own way, each piece a line.
    const bool anySoft = s.text.anySoftEnds() && password.empty();
    bool goesOn = false;
    for (int32_t n = first; n <= last; ++n) {
      const std::string_view line = s.text.line(n);
      const bool continued = goesOn;
      goesOn = anySoft && s.text.softEnd(n);
      if (!password.empty()) {
        appendEncryptedLine(out, line, key);
      } else if (n < last || !line.empty()) {
        if (!continued) out += indent;
        if (codes) codes->append(out, line);
        else appendHostLine(s, out, line);
      }
      // With LF line ends one CR before the LF belongs to the line end; a
      // line that ends in CR keeps it only with a second one.
      if (n < last && n != unended && !goesOn)
        out += lfEnds && !line.empty() && line.back() == '\r' ? std::string_view("\r\n") : std::string_view(lineEnd);
      if (out.size() >= kPiece) {
        put(out);
        out.clear();
      }
    }
    out += tail;
    put(out);
  };
}

// A protected file holds CP437 codes, read back as CP437: a UTF-8 text goes
// into one only while each code of lines first..last stands for the
// character CP437 has there (the German letters keep theirs), or for a
// control code.
bool holdsCp437Alone(const EditorState& s, int32_t first, int32_t last) {
  const CharSet& cs = s.text.charset();
  std::array<bool, 256> same{};
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<uint8_t>(c);
    const char32_t ch = cs.charOf(code);
    if (ch == code && (c < 0x20 || c == 0x7F)) same[code] = true;
    else same[code] = !cs.isPlaceholder(code) && ch == cp437ToUnicode(code);
  }
  for (int32_t n = first; n <= last; ++n)
    for (char c : s.text.line(n))
      if (!same[static_cast<uint8_t>(c)]) return false;
  return true;
}

// A text with a password is sealed when the configuration asks for it or
// its file was sealed already.
bool sealsWith(const EditorState& s, const std::string& password) {
  return !password.empty() && (s.config.strongProtection || s.doc.sealed);
}

// What a save writes: with a password that seals, the bytes an unprotected
// save would write, sealed; otherwise the file image above. Nothing when
// the sealing failed: a text meant to be sealed is never written plain.
std::optional<BytePieces> fileBytes(const EditorState& s, int32_t first, int32_t last, bool withLayout,
                                    const std::string& password, bool wholeDocument) {
  if (!sealsWith(s, password)) return documentBytes(s, first, last, withLayout, password, wholeDocument);
  std::string plain;
  documentBytes(s, first, last, withLayout, "", wholeDocument)([&plain](std::string_view piece) { plain += piece; });
  std::optional<std::string> image = sealBytes(plain, password, s.machine.sealIterations);
  if (!image) return std::nullopt;
  // A second attempt of the save must get the same bytes.
  auto shared = std::make_shared<const std::string>(std::move(*image));
  return BytePieces([shared](const std::function<void(std::string_view)>& put) { put(*shared); });
}

long long neededBytes(const EditorState& s, int32_t first, int32_t last) {
  long long needed = 0;
  const long long extra = std::max(0, plainIndent(s));
  for (int32_t n = first; n <= last; ++n) needed += static_cast<long long>(s.text.line(n).size()) + 2 + extra;
  return needed + static_cast<long long>(s.doc.tail.size());
}

char driveOfName(const EditorState& s, const std::string& name) {
  if (name.size() >= 2 && name[1] == ':') return upperCp437(name[0]);
  return s.doc.dir.empty() ? s.machine.drives.currentDrive() : upperCp437(s.doc.dir[0]);
}

// Free bytes where name is to go. ORVELLED_FREE_BYTES stands in for the
// real figure so that tests can run out of space without filling a disk.
long long freeBytesFor(const EditorState& s, const std::string& name) {
  const std::string fake = s.machine.getenv("ORVELLED_FREE_BYTES");
  if (!fake.empty()) {
    const int64_t v = parseMemorySize(fake);
    if (v >= 0) return v;
  }
  const long long free = freeSpace(s.machine.drives, s.machine.drives.absolute(name));
  // An unknown drive is no reason to refuse here; the write reports it.
  return free < 0 ? std::numeric_limits<long long>::max() / 4 : free;
}

std::string helpKeyName(const EditorState& s) {
  KeyCode k = s.config.keyHelp;
  renderKeyName(s.machine.screen, k, 0, 0);
  return k;
}

// The name question. Returns false when it was cancelled.
bool askName(EditorState& s, FileKind kind, std::string& name, std::string& password) {
  Screen& sc = s.screen();
  sc.color(s.colours.colorDialogFg, s.colours.colorDialogBg);
  drawBoxFrame(s, kNameBox);
  sc.printAt(kNameCloseBox.top, kNameCloseBox.left, "[\xF0]");
  sc.printAt(kNameBox.top, kNameBox.left + 2, kindLabel(kind) + " Speichern \xC4");
  sc.printAt(8, 9, " " + helpKeyName(s) + " - Anzeige der Dateinamen ");
  sc.printAt(7, 6, fitText(s.carried.loadName, 65));
  NameFieldResult r;
  {
    DialogScope scope(s, ScreenContext::NameDialog, nameDialogZones());
    r = nameField(s, s.carried.loadName, 7, 6, s.colours.colorDialogInput, {.fileMode = true, .chooseFile = selectFile});
  }
  if (r.cancelled || r.text.empty()) return false;
  std::string entry = r.text;
  password = takePasswordOff(entry);
  // A Linux path means here what it means on the command line.
  name = normaliseFileName(s, s.machine.drives.fromUserPath(entry), true, 7, 6);
  return true;
}

// Below the name box, whose close box stays in force.
constexpr Box kLayoutBox = messageBox(9, 47);
constexpr int kLayoutRow = kLayoutBox.top + 1;
constexpr Box kLayoutButtons = yesNoButtons(kLayoutRow, 46);

// "Möchten Sie das Layout mitabspeichern?" Returns false on Esc.
bool askLayout(EditorState& s) {
  Screen& sc = s.screen();
  const ColourSet& c = s.colours;
  for (;;) {
    sc.color(c.colorDialogFg, c.colorDialogBg);
    drawBoxFrame(s, kLayoutBox);
    sc.printAt(kLayoutRow, kLayoutBox.left + 2, "M\x94" "chten Sie das Layout mitabspeichern?     /   ");
    drawYesNoButtons(s, kLayoutButtons, c.colorIndicatorFg, c.colorIndicatorBg, c.colorIndicatorFg);
    const bool yes = s.layout.saveLayout;
    sc.color(c.colorIndicatorFg + 16, c.colorIndicatorBg);
    sc.putChar(kLayoutRow, kLayoutButtons.left + (yes ? 1 : 5), yes ? 'J' : 'N');
    KeyCode k;
    {
      DialogScope scope(s, ScreenContext::LayoutQuestion, layoutQuestionZones());
      k = askKey(s, {KeyCode("J"), KeyCode("N"), KeyCode("j"), KeyCode("n"), keys::kEnter, keys::kEsc, s.config.keyHelp}, 1,
                 1, false);
      // Still in the question: the manual gives its rows back as they were,
      // without redrawing the main screen's scroll bar in rows the save
      // gives back later from before.
      if (!s.config.keyHelp.empty() && k == s.config.keyHelp) {
        showManual(s, s.carried.helpPath);
        continue;
      }
    }
    if (k == keys::kEsc) return false;
    if (k == "J" || k == "N") {
      s.layout.saveLayout = k == "J";
      drawYesNoButtons(s, kLayoutButtons, c.colorIndicatorFg, c.colorIndicatorBg, c.colorIndicatorFg);
      sc.color(c.colorIndicatorFg, c.colorIndicatorBg);
      sc.putChar(kLayoutRow, kLayoutButtons.left + (k == "J" ? 1 : 5), k[0]);
    }
    return true;
  }
}

// " Die Datei " + name in at most 35 columns, without the padding.
std::string questionName(const std::string& name) { return " Die Datei " + trimRight(fitText(name, 35)); }

// The questions before bytes of the file are left out, naming how many;
// a number too long for the box drops the "trotzdem".
std::string lossQuestion(long long bytes, const std::string& what) {
  const std::string text = " " + std::to_string(bytes) + " Bytes " + what;
  const std::string question = text + " - trotzdem speichern ?    /   ";
  return question.size() <= 73 ? question : text + " - speichern ?    /   ";
}
std::string partlyLoadedQuestion(long long bytes) { return lossQuestion(bytes, "nicht geladen"); }
std::string tailQuestion(long long bytes) { return lossQuestion(bytes, "nach Strg-Z gehen verloren"); }
const char* const kChangedOnDisk = " Die Datei wurde inzwischen ver\x84ndert - trotzdem speichern ?    /   ";
const char* const kReadOnly = " Die Datei ist schreibgesch\x81tzt - trotzdem \x81" "berschreiben ?    /   ";
const char* const kCannotSeal = " Die Datei kann nicht verschl\x81sselt werden  -- Taste dr\x81" "cken -- ";
const char* const kNoCp437Form = " Zeichen ohne CP437-Form: kein Pa\xE1wort m\x94glich  -- Taste dr\x81" "cken -- ";
const char* const kNoBackup = " Keine Sicherungskopie m\x94glich - ohne sie speichern ?    /   ";

// The questions before anything is written: the name (while one is to be
// asked), the space on the drive, the layout line and overwriting. False
// when the user cancelled.
bool settleName(EditorState& s, FileKind kind, long long needed, const SavedRows& savedRows,
                std::string& name, std::string& password) {
  const bool isDocument = kind == FileKind::Document;
  for (;;) {
    const bool asked = s.doc.askNameOnSave;
    if (asked && !askName(s, kind, name, password)) return false;
    if (name.empty()) return false;

    long long free = freeBytesFor(s, name);
    const long long existing = fileLength(s.machine.drives, name);
    if (existing > 0) free += existing;
    if (needed > free + 512) {
      // Not enough room: beep, say so, and let the user pick another drive.
      s.machine.backend.beep();
      const std::string drive(1, driveOfName(s, name));
      showMessage(s, " Es ist zuwenig Platz auf " + drive + ":" + "  -- Taste dr\x81" "cken -- ", " Hinweis ",
                  s.colours.colorKeyName, s.colours.colorFrame, 17);
      s.screen().showCursor(false);
      waitForKeyboard(s);
      restoreScreenRows(s, savedRows, 6);
      s.doc.askNameOnSave = true;
      s.carried.loadName = name;
      continue;
    }

    if (isDocument && asked && !askLayout(s)) return false;

    if (asked && fileExists(s.machine.drives, name)) {
      const YesNo a = askYesNo(s, questionName(name) + " \x81" "berschreiben ?    /   ", ScreenContext::OverwriteQuestion);
      if (a == YesNo::Cancelled) return false;
      if (a == YesNo::No) {
        restoreScreenRows(s, savedRows, 6);
        s.carried.loadName = name;
        continue;
      }
    }
    // From here on the name is the host file's own: an alias or other
    // capitals never become the name of a new file or a backup.
    name = s.machine.drives.canonical(name);
    return true;
  }
}

// The editor makes a protected file read-only itself; such a file carries
// the password line in its first two lines.
bool carriesPasswordLine(EditorState& s, const std::string& name) {
  DocumentLineSplitter split([lines = 0](std::string_view) mutable { return ++lines < 2; });
  // Only the start of a line can mark it; a file of one endless line is
  // not gathered whole for that.
  split.limitLine(4096);
  readFileChunks(s.machine.drives, name, [&](const char* data, size_t size) { return split.feed(data, size); });
  split.finish();
  return split.isProtected();
}

bool sameFile(const EditorState& s, const std::string& a, const std::string& b) {
  const DriveTable& d = s.machine.drives;
  return d.toHost(a) == d.toHost(b);
}

// Saving over a file that exists: a partly loaded text over its file, a
// text whose bytes behind a Ctrl-Z cannot go back, a file changed by
// someone else since it was loaded, and a file the user made read-only are
// each written only when the user says so. False to cancel.
bool mayOverwrite(EditorState& s, bool isDocument, const std::string& name, const std::string& password,
                  SafeSaveOptions& options) {
  if (!fileExists(s.machine.drives, name)) return true;
  const bool ownFile = isDocument && s.doc.stamp.exists && sameFile(s, name, s.doc.path);
  if (ownFile && s.doc.partlyLoaded &&
      askYesNo(s, partlyLoadedQuestion(s.doc.unloadedBytes), ScreenContext::OverwriteQuestion) != YesNo::Yes)
    return false;
  const std::string cipher = sealsWith(s, password) ? std::string() : password;
  if (ownFile && s.doc.tailSize > 0 && !tailGoesOut(s, 1, s.text.lineCount(), cipher) &&
      askYesNo(s, tailQuestion(s.doc.tailSize), ScreenContext::OverwriteQuestion) != YesNo::Yes)
    return false;
  if (ownFile && fileStamp(s.machine.drives, name) != s.doc.stamp &&
      askYesNo(s, kChangedOnDisk, ScreenContext::OverwriteQuestion) != YesNo::Yes)
    return false;
  int attributes = 0;
  if (getFileAttributes(s.machine.drives, name, attributes) == 0 && (attributes & kDosReadOnly) &&
      !carriesPasswordLine(s, name)) {
    if (askYesNo(s, kReadOnly, ScreenContext::OverwriteQuestion) != YesNo::Yes) return false;
    options.keepMode = true;
  }
  return true;
}

// The pieces as they go out, counted in the box; total is what the save
// expects to write.
BytePieces countedPieces(const BytePieces& bytes, ProgressBox& progress, long long total) {
  return [&bytes, &progress, total](const std::function<void(std::string_view)>& put) {
    long long done = 0;
    bytes([&](std::string_view piece) {
      put(piece);
      done += static_cast<long long>(piece.size());
      progress.step(done, total);
    });
  };
}

// The safe save; when only the backup copy could not be made (a directory
// that takes no new files), the user may save without it.
int writeFile(EditorState& s, const std::string& name, const BytePieces& bytes, SafeSaveOptions options) {
  bool backupFailed = false;
  const DriveTable& d = s.machine.drives;
  int err = safeSave(d, name, bytes, options, nullptr, &backupFailed);
  if (err != 0 && backupFailed) {
    if (askYesNo(s, kNoBackup, ScreenContext::OverwriteQuestion) != YesNo::Yes) return -1;
    options.backupPath.clear();
    err = safeSave(d, name, bytes, options);
  }
  return err;
}

// The old file is not touched before the new text is complete: the safe
// save writes a new file beside it and only then puts it in the old one's
// place (the backup taken in the same step). A write that fails part-way
// therefore leaves the old file, the text in the editor and its modified
// mark as they were.
SafeSaveOptions saveOptions(EditorState& s, const std::string& name, const std::string& password) {
  SafeSaveOptions options;
  if (s.config.makeBackup && fileExists(s.machine.drives, name))
    options.backupPath = backupName(name, isDosDocument(s.doc.encoding, s.doc.lineEnd, name));
  options.readOnly = !password.empty();
  return options;
}

// The document is now the file it was saved to.
void adoptSavedDocument(EditorState& s, const std::string& name, const std::string& password, bool sealed) {
  // The password of the name field counts only once the text is saved
  // with it; a cancelled question keeps the protection as it was.
  s.carried.documentPassword = password;
  s.doc.sealed = sealed;
  // A sealed file holds the text as it would be written plain.
  if (!password.empty() && !sealed) {
    // A protected file is written the editor's own way, whatever the
    // text came from; the status line and later saves follow the file.
    s.doc.encoding = TextEncoding::Cp437;
    s.doc.lineEnd = "\r\n";
    s.doc.bom = false;
    // Its codes mean what they meant (the save held no other).
    s.text.charset().useCp437();
  }
  s.doc.path = adoptDocumentPath(s, name);
  s.doc.askNameOnSave = false;
  s.text.setModified(false);
  // The file now holds this text, whole, as it is on the disk; behind it
  // only what the save put back.
  if (!tailGoesOut(s, 1, s.text.lineCount(), sealed ? std::string() : password)) {
    s.doc.tail.clear();
    s.doc.tailSize = 0;
  }
  s.doc.partlyLoaded = false;
  s.doc.unloadedBytes = 0;
  s.doc.stamp = fileStamp(s.machine.drives, name);
}

}  // namespace

ClickZones layoutQuestionZones() {
  ClickZones zones = yesNoButtonZones(kLayoutButtons);
  zones.insert(zones.begin(), zoneOver(kNameCloseBox, keys::kEsc));
  zones.push_back(helpKeyZone());
  return zones;
}

void saveDocument(EditorState& s, int32_t firstLine, int32_t lastLine, FileKind kind,
                  const std::string& documentPath) {
  const bool isDocument = kind == FileKind::Document;
  const SavedRows savedRows = saveScreenRows(s, 6, 19);
  const int thumbBefore = s.rows.thumb;
  const long long needed = neededBytes(s, firstLine, lastLine);
  s.carried.loadName = isDocument ? documentPath : s.doc.dir + "\\";
  // A block is always saved under a name asked for, with its own password.
  const bool keptAskName = s.doc.askNameOnSave;
  const std::string keptPassword = s.carried.documentPassword;
  if (!isDocument) s.doc.askNameOnSave = true;
  const auto finish = [&] {
    if (!isDocument) {
      s.doc.askNameOnSave = keptAskName;
      s.carried.documentPassword = keptPassword;
    }
    restoreScreenRows(s, savedRows, 6);
    // A box closed on the way (an error, the manual) may have drawn the
    // scroll bar anew; the rows given back show the thumb from before.
    if (s.rows.thumb != thumbBefore) drawScrollBar(s);
  };

  std::string name = documentPath;
  std::string password = s.carried.documentPassword;
  if (!settleName(s, kind, needed, savedRows, name, password)) return finish();

  s.screen().showCursor(false);
  if (!password.empty() && !sealsWith(s, password) && s.text.charset().isUnicode() &&
      !holdsCp437Alone(s, firstLine, lastLine)) {
    showError(s, kNoCp437Form);
    return finish();
  }
  SafeSaveOptions options = saveOptions(s, name, password);
  if (!mayOverwrite(s, isDocument, name, password, options)) return finish();
  showMessage(s, "  Die Datei wird gespeichert ...  ", " Hinweis ", s.colours.colorDialogFg,
              s.colours.colorDialogBg, 13);
  const bool sealed = sealsWith(s, password);
  const std::optional<BytePieces> bytes =
      fileBytes(s, firstLine, lastLine, isDocument && s.layout.saveLayout, password, isDocument);
  if (!bytes) {
    showError(s, kCannotSeal);
    return finish();
  }
  int err = 0;
  {
    // A save is not broken off: the safe save would keep the old file,
    // but the user asked for the text to be on the disk.
    ProgressBox progress(s, "Die Datei wird gespeichert ...", false);
    err = writeFile(s, name, countedPieces(*bytes, progress, needed), options);
  }
  if (err != 0) {
    if (err > 0) reportRuntimeError(s, err);
    return finish();
  }
  if (isDocument) {
    adoptSavedDocument(s, name, password, sealed);
    // The file holds the text now, flushed: its journal starts afresh.
    startJournal(s);
  }
  finish();
}

bool askSaveChanges(EditorState& s) {
  if (!s.text.modified()) return true;
  const YesNo a = askYesNo(s, questionName(s.doc.path) + " abspeichern ?    /   ", ScreenContext::OverwriteQuestion);
  if (a == YesNo::Cancelled) return false;
  if (a == YesNo::No) return true;
  repaintTextRows(s, 17);
  saveDocument(s, 1, s.text.lineCount(), FileKind::Document, s.doc.path);
  // A save that was cancelled or failed must not let the caller throw the
  // text away: the text stays and editing goes on.
  return !s.text.modified();
}

std::vector<std::string> rescueCopyNames(const std::string& path) {
  const std::string stem = dosStem(path);
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i)
    names.push_back(stem + "." + (i == 0 ? "SAV" : i < 10 ? "SV" + std::to_string(i) : "S" + std::to_string(i)));
  return names;
}

std::string writeRescueCopy(EditorState& s) {
  if (!s.text.modified() || s.doc.path.empty()) return {};
  // A text that cannot be sealed gets no copy rather than a plain one.
  const std::optional<BytePieces> bytes =
      fileBytes(s, 1, s.text.lineCount(), s.layout.saveLayout, s.carried.documentPassword, true);
  if (!bytes) return {};
  // The copy is as private as the document (a new one is the user's own),
  // and a protected one is read-only as its file is.
  mode_t mode = fileMode(s.machine.drives, s.doc.path).value_or(0600) & 0777;
  if (!s.carried.documentPassword.empty()) mode &= ~mode_t{0222};
  // The document's own directory first; when that cannot take it (gone,
  // read-only), the program directory, and when that is shared and not
  // writable either, the user's home directory.
  const std::string name = dosFileName(s.doc.path);
  std::vector<std::string> places = {s.machine.drives.absolute(s.doc.path)};
  const std::string programDir = dosDirectoryOf(s.carried.helpPath);
  if (!programDir.empty()) places.push_back(joinDosPath(programDir, name));
  const std::string home = s.machine.getenv("HOME");
  const std::string homeDir = home.empty() || home[0] != '/' ? std::string() : s.machine.drives.toDos(home);
  if (!homeDir.empty()) places.push_back(joinDosPath(homeDir, name));
  // Each name is created afresh: one that exists (a file, or a link that
  // somebody planted) is passed over, never written through.
  for (const std::string& place : places)
    for (const std::string& target : rescueCopyNames(place)) {
      const int err = writeFreshFile(s.machine.drives, target, *bytes, mode);
      if (err == 0) return target;
      if (err != kFileExists) break;
    }
  return {};
}

}  // namespace orv

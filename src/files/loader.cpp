#include "files/loader.h"

#include <algorithm>
#include <optional>

#include "platform/machine/keys.h"
#include "core/display.h"
#include "edit/editing.h"
#include "core/control_flow.h"
#include "edit/reflow.h"
#include "core/string_helpers.h"
#include "ui/key_wait.h"
#include "files/document_format.h"
#include "files/document_lines.h"
#include "files/file_names.h"
#include "files/file_selector.h"
#include "files/saver.h"
#include "platform/disk/file_stamp.h"
#include "platform/machine/dos_errors.h"
#include "platform/disk/files.h"
#include "platform/machine/sealed_text.h"
#include "ui/dialog_scope.h"
#include "ui/progress_box.h"
#include "ui/runtime_errors.h"
#include "ui/window_services.h"
#include "platform/disk/dos_path.h"

namespace orv {

namespace {

const char* const kWrongPassword = " ung\x81ltiges Pa\xE1wort !!    -- Taste dr\x81" "cken -- ";
const char* const kTooLong = "  Der Text ist zu lang   -- Taste dr\x81" "cken --  ";
const char* const kPressKey = "   -- Taste dr\x81" "cken -- ";
const char* const kCannotShow = " Die Datei hat Zeichen, die ich nicht zeigen kann   -- Taste dr\x81" "cken -- ";

// The name as the dialog shows it: padded to 65, or "..." and its tail.
std::string shownName(const std::string& name) {
  if (name.size() < 65) return name + std::string(65 - name.size(), ' ');
  if (name.size() == 65) return name;
  return "..." + name.substr(name.size() - 62);
}

void applyLayout(EditorState& s, const std::string& line, const LayoutMargins& margins) {
  DocumentLayout& l = s.layout;
  // The document's stops replace those a new document starts with; one
  // left over would be saved as if it were the document's own.
  l.tabStops.fill(0);
  parseLayoutLine(line, l);
  // Values the margin dialog would never give are taken as far as the
  // screen allows; the line is a layout line only when that leaves room.
  l.leftMargin = margins.left;
  l.rightMargin = margins.right;
}

// Without a layout line the text shows its margins: the longest line on
// the right, and for a DOS document the smallest indentation on the left,
// cut off the lines and written back by a plain save. A host file's
// indentation is its text (a Python file's, a list's): it stays.
void deriveMargins(EditorState& s, bool dosDocument) {
  const Document& b = s.text;
  // The empty line after the text has no indentation to count; a load cut
  // short for memory ends with a line of text instead.
  const int32_t last = b.line(b.lineCount()).empty() ? b.lineCount() - 1 : b.lineCount();
  int left = 78;
  int right = 0;
  for (int32_t n = 1; n <= last; ++n) {
    const LineView line = b.line(n);
    const size_t first = line.find_first_not_of(' ');
    const int indent = static_cast<int>(first == std::string::npos ? line.size() : first);
    left = std::min(left, indent);
    right = std::max(right, static_cast<int>(std::min<size_t>(line.size(), 100000)));
    if (indent == 0 && right == 78) break;
  }
  if (last < 1 || !dosDocument) left = 0;
  if (left + 20 > right) right = 78;
  // An indentation that leaves no room for text is not taken as a margin.
  left = std::min(left, right - 1);
  s.layout.leftMargin = left;
  s.layout.rightMargin = std::min(right, 78);
  s.doc.marginFromText = s.layout.leftMargin > 0;
  if (s.layout.leftMargin > 0) {
    // Part of the load: straight into the store, reported as one change.
    const size_t cut = static_cast<size_t>(s.layout.leftMargin);
    TextBuffer& store = s.text.loadStore();
    for (int32_t n = 1; n <= b.lineCount(); ++n) store.dropFront(n, cut);
    s.text.finishLoad(1, b.lineCount());
  }
}

// A hint that waits for a key, in the style of the space check's.
void hintAndWait(EditorState& s, const std::string& text) {
  const SavedRows rows = saveScreenRows(s, 17, 19);
  showMessage(s, text, " Hinweis ", s.colours.colorKeyName, s.colours.colorFrame, 17);
  s.screen().showCursor(false);
  waitForKeyboard(s);
  restoreScreenRows(s, rows, 17);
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
  // At most 73 characters, so that the box stays inside the 80 columns.
  hintAndWait(s, " Rettungskopie " + trimRight(fitText(dosFileName(newest), 13)) +
                     " ist neuer als die Datei -- Taste dr\x81" "cken -- ");
}

// Bytes in memory handed on in the pieces a file is read in.
template <class Sink>
int feedPieces(const std::string& bytes, const Sink& sink) {
  constexpr size_t kPiece = size_t{64} << 10;
  for (size_t at = 0; at < bytes.size(); at += kPiece)
    if (!sink(bytes.data() + at, std::min(kPiece, bytes.size() - at))) break;
  return 0;
}

// Reads one file into the buffer from firstLine on: the marker lines in
// front (layout, password), the text lines, decoded from UTF-8 where the
// file is, and broken at the width on the way where that surely ends as
// breaking them afterwards would. What it found stays in its fields.
//
// How a file ends its lines and holds its characters is decided by the
// whole file, which may change its ways far behind its start; yet it is
// read once. Each piece is looked at (scan) before its lines are taken,
// under what the file has shown so far. That stays right for the lines
// taken while nothing in them depends on the rest: lines of plain ASCII
// read the same under every encoding, and lines ended by CR LF under
// either line end. When the rest decides otherwise for a line already
// taken (a UTF-8 file with a stray byte far down, a lone CR and later a
// lone LF), the scan goes on to the end and the file is read again under
// the decision of the whole.
class FileReader {
 public:
  FileReader(EditorState& s, bool document, const std::string& name, const std::string& password,
             int32_t firstLine, int32_t wrapFrom)
      : s_(s),
        b_(s.text.loadStore()),
        document_(document),
        name_(name),
        password_(password),
        firstLine_(firstLine),
        maxLines_(s.text.maxLines()),
        mayReflow_(wrapFrom == firstLine && s.text.lastTextLine() < firstLine),
        layoutBefore_(s.layout),
        bytesBefore_(s.text.bytesUsed()),
        lineBytesBefore_(s.text.lineBytes()),
        fileBytes_(fileLength(s.machine.drives, name)) {
  }

  // Reads the file; when breaking on the way turns out not to fit (short of
  // memory or lines), reads it once more the plain way, and when the whole
  // file decides its line ends or encoding otherwise than its start had
  // them, under that decision. The read error.
  int read() {
    int err = readOnce();
    if (sealed && !bytes_) {
      b_.reserveText(0);
      return err;
    }
    for (int pass = 0; (gaveUp_ || undecided_) && !cancelled && pass < 3; ++pass) {
      forgetWhatWasRead();
      err = readOnce();
    }
    // The room taken for the text and not used goes back.
    b_.reserveText(0);
    failed = err != 0;
    return err;
  }

  // What the whole file showed of its line ends and characters.
  const HostTextScan& scan() const { return scan_; }

  // How the text ended in the file: its last line with a line end or
  // without, and what stood behind the Ctrl-Z that ended it.
  bool finalLineEnd() const { return textLinesFromFile_ > 0 && !lastLineUnended_; }
  const std::string& tail() const { return tail_; }
  long long tailSize() const { return tailAt_ ? std::max(0LL, fileBytes_ - *tailAt_) : 0; }
  // The bytes of the file that did not come into the text (a file loaded
  // in part): from where reading stopped to the end.
  // The user stopped the load before the text was whole.
  bool stoppedShort() const { return cancelled && restAt_.has_value(); }
  long long unloadedBytes() const {
    if (restAt_) return std::max(0LL, fileBytes_ - static_cast<long long>(*restAt_ + bomSkipped_));
    if (failed) return std::max(0LL, fileBytes_ - readUpTo_);
    return 0;
  }

  // The lines come from these bytes (a sealed file's text) instead of the
  // file; they must outlive the reader. read() again then reads them.
  void readFrom(const std::string& bytes) {
    bytes_ = &bytes;
    fileBytes_ = static_cast<long long>(bytes.size());
  }

  // Long lines were broken softly (a host file): shown as lines, saved as
  // the one line each was.
  bool brokeSoftly() const { return softly_; }

  int32_t index = 0;             // where the next line would go
  bool sealed = false;           // the file is sealed: read() stopped at its start
  bool sawPasswordLine = false;
  bool wrongPassword = false;
  bool tooLong = false;          // string memory ran short
  bool full = false;             // lines were left in the file for want of room
  bool failed = false;           // a read failed: what came before it is part of the file
  int64_t replaced = 0;          // characters without a code that went in as "?"
  std::optional<ReflowingWriter> writer;
  ProgressBox* progress = nullptr;  // told how far each pass is; Esc there stops the load
  bool cancelled = false;        // stopped by the user: the lines before are the text

  // The document's text is a UTF-8 text of its own code page: a UTF-8
  // file, or a Linux file of plain ASCII.
  bool unicodeDocument() const {
    return document_ && codes() && !sawPasswordLine &&
           (kindTaken_ == Kind::Unicode || (kindTaken_ == Kind::Ascii && scan_.lineEnd() == '\n'));
  }
  // The code page ran full: the document was read as bytes, the old way.
  bool bytesMode() const { return bytesMode_; }
  // Some character came in that shows as a placeholder.
  bool placeholders() const { return placeholders_; }

 private:
  // Whether the lines taken would differ under one decision or another.
  // Unicode: a UTF-8 text whose characters become codes of the text's own
  // code page; the other two UTF-8 kinds are for a text of CP437 codes.
  enum class Kind { Ascii, Cp437, Utf8, Utf8Foreign, Unicode };

  EditorState& s_;
  TextBuffer& b_;  // the text's store: the lines go straight in, reported when the load is done
  const bool document_;
  const std::string name_;
  const std::string password_;  // the one given for this file
  const int32_t firstLine_;
  const int32_t maxLines_;
  HostTextScan scan_;
  long long scanned_ = 0;        // bytes of the file the scan has seen
  bool scanComplete_ = false;
  Kind kindTaken_ = Kind::Ascii;  // under which the lines so far were taken
  bool bytesMode_ = false;        // the code page ran full: a document of bytes
  bool placeholders_ = false;
  std::optional<Utf8LineDecoder> decoder_;  // for a text of codes, one each pass
  bool undecided_ = false;       // lines were taken under a decision the file overturned
  bool mayReflow_;
  bool gaveUp_ = false;
  bool softly_ = false;          // long lines are broken softly in this pass
  bool brokeLine_ = false;       // and one was broken, softly or not
  bool decided_ = false;         // how long lines are broken, in this pass
  // A line coming in parts (one too long to gather first): its bytes so
  // far, and of a line broken softly the part not yet cut into pieces.
  bool streaming_ = false;
  uint64_t streamed_ = 0;
  int32_t piecesOfLine_ = 0;
  std::string softHeld_;
  int32_t streamFrom_ = 0;                  // where the line's first piece went
  std::optional<ReflowingWriter> writerAtLine_;  // the writer before the line
  int fileLine_ = 0;
  bool firstWasMarker_ = false;
  const DocumentLayout layoutBefore_;
  const int64_t bytesBefore_;
  const int64_t lineBytesBefore_;
  int64_t charsRead_ = 0;
  long long fileBytes_;
  const std::string* bytes_ = nullptr;
  // Where the rest of the file begins once a line was refused, in the
  // splitter's offsets (behind the byte order mark).
  const DocumentLineSplitter* splitter_ = nullptr;
  std::optional<uint64_t> restAt_;
  uint64_t bomSkipped_ = 0;
  char lastByte_ = 0;            // the last byte of the piece before
  long long readUpTo_ = 0;
  int markerLines_ = 0;
  int textLinesFromFile_ = 0;
  bool lastLineUnended_ = false;
  // The bytes from a Ctrl-Z that ended the text to the end of the file: a
  // DOS program may have left anything there, and a save puts it back. A
  // tail too big to keep is only counted; a save then asks.
  static constexpr size_t kTailKept = size_t{1} << 20;
  std::optional<long long> tailAt_;
  std::string tail_;

  // The lines go into a text of codes: a document, unless its code page
  // ran full, or a block into a UTF-8 document.
  bool codes() const { return document_ ? !bytesMode_ : s_.text.charset().isUnicode(); }

  Kind kindNow(bool whole) const {
    if (codes()) {
      if (scan_.plainAscii()) return Kind::Ascii;
      return scan_.readsAsUtf8(whole) ? Kind::Unicode : Kind::Cp437;
    }
    if (!scan_.anyNonAscii()) return Kind::Ascii;
    switch (whole ? scan_.encoding() : scan_.encodingSoFar()) {
      case TextEncoding::Utf8: return Kind::Utf8;
      case TextEncoding::Utf8Foreign: return Kind::Utf8Foreign;
      default: return Kind::Cp437;
    }
  }

  // The lines taken so far under kindTaken_ and the splitter's rule still
  // hold under what the scan says now. A protected file's lines are cipher
  // and never decoded, so only its line ends count.
  bool takenStillHold(const DocumentLineSplitter& splitter, bool whole) const {
    if (scan_.lineEnd() == '\n' && splitter.splitByCrAlone()) return false;
    if (sawPasswordLine || kindTaken_ == Kind::Ascii) return true;
    return kindNow(whole) == kindTaken_;
  }

  bool replacesForeign() const { return kindTaken_ == Kind::Utf8Foreign && !document_ && !b_.utf8Sequences; }

  // A DOS document (and a text in front of a block that is one) has its
  // long lines re-broken into lines of their own, its words carried on as
  // ever; any other file keeps them whole, broken softly. A document's
  // kind is what the file has shown so far, or the whole file once read.
  bool breaksSoftly() const {
    if (sawPasswordLine || markerLines_ > 0) return false;
    if (!document_) return !s_.doc.path.empty() && !isDosDocument(s_.doc.encoding, s_.doc.lineEnd, s_.doc.path);
    // A UTF-8 text is never a DOS document, stray bytes and all.
    const TextEncoding encoding = codes() && kindNow(scanComplete_) == Kind::Unicode ? TextEncoding::Utf8
                                  : scanComplete_                                   ? scan_.encoding()
                                                                                    : scan_.encodingSoFar();
    const TextEncoding kind = scan_.plainAscii() && !scan_.hasBom() ? TextEncoding::Cp437 : encoding;
    return !isDosDocument(kind, scan_.savedLineEnd(), name_);
  }

  // A line longer than the width, as pieces of at most the width, each
  // broken behind its last blank (or at the width where it has none); no
  // byte is dropped, and all but the last piece end softly.
  bool storeSoftly(std::string_view line, size_t width) {
    size_t pieces = 0;
    for (std::string_view rest = line; !rest.empty(); rest.remove_prefix(softPiece(rest, width))) ++pieces;
    if (int64_t{index} + static_cast<int64_t>(pieces) - 1 > maxLines_) {
      full = true;
      if (splitter_) restAt_ = splitter_->lineStart();
      return false;
    }
    brokeLine_ = true;
    for (std::string_view rest = line; !rest.empty();) {
      const size_t n = softPiece(rest, width);
      b_.setLine(index, rest.substr(0, n));
      rest.remove_prefix(n);
      if (!rest.empty()) s_.text.loadSoftEnd(index++);
    }
    if (!s_.text.roomFor(0, 0, Document::Keep::reserve)) {
      tooLong = true;
      return true;
    }
    ++index;
    return true;
  }

  // At the first text line: long lines are broken softly, or re-broken by
  // the writer while they are read, or (neither) afterwards.
  void decideBreaking() {
    if (decided_ || index != firstLine_) return;
    decided_ = true;
    const int width = s_.layout.rightMargin - s_.layout.leftMargin;
    softly_ = width >= 1 && breaksSoftly();
    if (mayReflow_ && !softly_ && !sawPasswordLine && width >= 1) writer.emplace(b_, width, firstLine_);
  }

  // The lines' bytes go into the text as they are (no character to decode,
  // which a part might end inside).
  bool takenAsBytes() const {
    if (sawPasswordLine) return false;
    if (codes()) return (kindTaken_ == Kind::Ascii && !scan_.controlCodes()) || (document_ && kindTaken_ == Kind::Cp437);
    return kindTaken_ != Kind::Utf8 && !replacesForeign();
  }

  // The splitter's part sink: a line too long to gather goes into the text
  // as it comes, broken softly or by the writer; anything else is
  // gathered as ever.
  DocumentLineSplitter::Part takePart(std::string_view part, bool first) {
    using Part = DocumentLineSplitter::Part;
    if (first) {
      // The first line, and the second after a marker line, may be marker
      // lines, which are read whole.
      const bool mayBeMarker = fileLine_ == 0 || (fileLine_ == 1 && firstWasMarker_);
      if ((mayBeMarker && part.substr(0, 6) == "REM @@") || !takenAsBytes()) return Part::declined;
      if (index > maxLines_ || tooLong) {
        full = !tooLong;
        if (splitter_) restAt_ = splitter_->lineStart();
        return Part::stop;
      }
      decideBreaking();
      if (!softly_ && (!writer || gaveUp_)) return Part::declined;
      ++fileLine_;
      streaming_ = true;
      streamed_ = 0;
      piecesOfLine_ = 0;
      softHeld_.clear();
      streamFrom_ = index;
      if (writer) writerAtLine_.emplace(*writer);
    } else if (!takenAsBytes()) {
      // The file holds characters to decode after all: it is read again
      // under the decision of the whole.
      streaming_ = false;
      undecided_ = true;
      return Part::stop;
    }
    const bool go = softly_ ? softPart(part, false) : writerPart(part);
    if (!go) streaming_ = false;
    return go ? Part::taken : Part::stop;
  }

  // A line broken off while it came in parts goes as a whole: the text is
  // the lines before it, as when it had been gathered.
  void takeBackStreamedLine() {
    streaming_ = false;
    --fileLine_;
    if (softly_) {
      for (int32_t n = streamFrom_; n <= index && n <= b_.capacity(); ++n) b_.setLine(n, "");
      s_.text.dropSoftEndsFrom(streamFrom_);
      index = streamFrom_;
      return;
    }
    if (!writer || !writerAtLine_) return;
    for (int32_t n = writerAtLine_->nextLine(); n < writer->nextLine() && n <= b_.capacity(); ++n) b_.setLine(n, "");
    charsRead_ -= static_cast<int64_t>(streamed_);
    writer.reset();
    writer.emplace(*writerAtLine_);
  }

  // The last part of a line that came in parts.
  bool endStreamedLine(std::string_view last) {
    streaming_ = false;
    if (softly_) return softPart(last, true);
    writer->addPart(last);
    writer->endLine();
    charsRead_ += static_cast<int64_t>(last.size());
    ++index;
    if (!writerFits()) gaveUp_ = true;
    return !gaveUp_;
  }

  bool writerPart(std::string_view part) {
    streamed_ += part.size();
    if (streamed_ > static_cast<uint64_t>(s_.layout.rightMargin - s_.layout.leftMargin)) brokeLine_ = true;
    writer->addPart(part);
    charsRead_ += static_cast<int64_t>(part.size());
    if (!writerFits()) gaveUp_ = true;
    return !gaveUp_;
  }

  // Pieces are cut off while more than the width is left; the rest waits
  // for the next part, and the last part gives the last piece, which ends
  // really. A piece ends softly once the next one is in.
  bool softPart(std::string_view part, bool last) {
    const size_t width = static_cast<size_t>(s_.layout.rightMargin - s_.layout.leftMargin);
    softHeld_.append(part);
    size_t from = 0;
    while (softHeld_.size() - from > width || (last && from < softHeld_.size())) {
      const size_t n = softPiece(std::string_view(softHeld_).substr(from), width);
      if (index > maxLines_) {
        // Out of lines inside the line: the rest of the file begins behind
        // the pieces taken.
        full = true;
        if (splitter_) restAt_ = splitter_->lineStart() + streamed_;
        return false;
      }
      if (piecesOfLine_ > 0) {
        s_.text.loadSoftEnd(index - 1);
        brokeLine_ = true;
      }
      b_.setLine(index++, std::string_view(softHeld_).substr(from, n));
      ++piecesOfLine_;
      streamed_ += n;
      from += n;
    }
    softHeld_.erase(0, from);
    if (!s_.text.roomFor(0, 0, Document::Keep::reserve)) {
      // As a line read whole, the line stays the last one; a line cut
      // short by it leaves the rest of itself in the file.
      tooLong = true;
      --index;
      if (last) return true;
      if (splitter_) restAt_ = splitter_->lineStart() + streamed_;
      return false;
    }
    return true;
  }

  size_t softPiece(std::string_view rest, size_t width) const {
    if (rest.size() <= width) return rest.size();
    const size_t blank = rest.substr(0, width).find_last_of(' ');
    if (blank != std::string_view::npos) return blank + 1;
    size_t at = width;
    // Never inside a UTF-8 sequence kept as bytes.
    if (b_.utf8Sequences)
      while (at > 1 && (static_cast<unsigned char>(rest[at]) & 0xC0) == 0x80) --at;
    return at;
  }

  bool writerFits() const {
    const int64_t lines = int64_t{index} + writer->insertedLines() + 1;
    // One line more than those, for the empty line a re-break may add.
    return s_.text.fits(lines + 1,
                        bytesBefore_ + charsRead_ + writer->growthBound() + TextBuffer::kLineOverhead * lines,
                        Document::Keep::reserve);
  }

  // A protected file cannot be opened without its password (as from the
  // command line, where none can be given).
  void checkPassword(std::string_view line) {
    sawPasswordLine = true;
    if (password_.empty() || line.substr(9) != passwordCheckValue(password_)) wrongPassword = true;
  }

  // The splitter's sink: the first line, and the second after a marker
  // line, may be marker lines; everything else is text.
  bool take(std::string_view line) {
    if (streaming_) return endStreamedLine(line);
    const int k = fileLine_++;
    if (k == 0 || (k == 1 && firstWasMarker_)) {
      const std::string head(line.substr(0, 9));
      // A first line that only looks like the layout line is text.
      if (k == 0 ? isFirstLineMarker(line) : isMarkerLine(head)) {
        ++markerLines_;
        if (k == 0) firstWasMarker_ = true;
        if (isPasswordLine(head)) {
          checkPassword(line);
          return !wrongPassword;
        }
        // Only the first line can carry the layout.
        if (k == 0 && document_)
          if (const std::optional<LayoutMargins> m = layoutLineMargins(line)) applyLayout(s_, std::string(line), *m);
        return true;
      }
    }
    return store(line);
  }

  bool store(std::string_view raw) {
    // A line that does not come in: the rest of the file begins with it.
    if (index > maxLines_ || tooLong) {
      full = !tooLong;
      if (splitter_) restAt_ = splitter_->lineStart();
      return false;
    }
    // A UTF-8 file is edited in CP437 (never a protected one: its bytes are
    // cipher). One with characters CP437 lacks keeps its bytes as a
    // document; as a block in a text of CP437 codes alone, those become "?".
    std::string decoded;
    std::string_view line = raw;
    if (!sawPasswordLine && codes()) {
      // A UTF-8 text takes each character as a code of its own page; a
      // document whose page runs full is read again as bytes.
      // Plain ASCII needs nothing; a DOS document's lines are its bytes.
      const bool plain = kindTaken_ == Kind::Ascii && !scan_.controlCodes();
      if (!plain && !(document_ && kindTaken_ == Kind::Cp437)) {
        const int64_t before = decoder_->replaced();
        const std::optional<std::string_view> d =
            kindTaken_ == Kind::Cp437 ? decoder_->decodeCp437(raw) : decoder_->decode(raw);
        if (!d) {
          bytesMode_ = undecided_ = true;
          return false;
        }
        replaced += decoder_->replaced() - before;
        line = *d;
      }
    } else if (!sawPasswordLine && (kindTaken_ == Kind::Utf8 || replacesForeign())) {
      decoded = utf8LineToCp437(raw, kindTaken_ == Kind::Utf8 ? nullptr : &replaced);
      line = decoded;
    }
    const int width = s_.layout.rightMargin - s_.layout.leftMargin;
    decideBreaking();
    if (softly_ && line.size() > static_cast<size_t>(width)) return storeSoftly(line, static_cast<size_t>(width));
    if (writer) {
      if (gaveUp_) return false;
      if (line.size() > static_cast<size_t>(width)) brokeLine_ = true;
      writer->add(line);
      charsRead_ += static_cast<int64_t>(line.size());
      ++index;
      if (!writerFits()) gaveUp_ = true;
      return !gaveUp_;
    }
    b_.setLine(index, line);
    if (!s_.text.roomFor(0, 0, Document::Keep::reserve)) {
      // The line stays the last one; the next one, if any, is refused
      // above, which tells where the rest of the file begins.
      tooLong = true;
      return true;
    }
    ++index;
    return true;
  }

  // The lines of the first piece tell how many the whole file will have;
  // room for them, and for those re-breaking adds, is made at once. A file
  // that will not or only just fit is read the plain way from here, rather
  // than found out at its end and read twice. False to stop reading.
  bool planFromFirstPiece(size_t size) {
    // A long line coming in parts has put its lines in ahead of the count.
    const int32_t taken = std::max(index + (writer ? writer->insertedLines() : 0), writer ? writer->nextLine() : 0);
    if (fileBytes_ <= static_cast<long long>(size) || taken <= firstLine_) return true;
    const double perByte = static_cast<double>(taken - firstLine_) / static_cast<double>(size);
    const double expected = static_cast<double>(taken) + perByte * static_cast<double>(fileBytes_ - size);
    b_.reserve(static_cast<int32_t>(std::min(expected * 1.3, static_cast<double>(maxLines_))));
    // The rest of the file will take about what this piece took per byte;
    // a little less is expected, so that no page is filled in for nothing.
    const double stored = static_cast<double>(b_.lineBytes() - lineBytesBefore_) / static_cast<double>(size);
    b_.expectText(static_cast<int64_t>(stored * static_cast<double>(fileBytes_ - static_cast<long long>(size)) * 0.98),
                  static_cast<int32_t>(std::min(expected - index, static_cast<double>(maxLines_)) * 0.98));
    const double lines = std::min(expected * 1.1, static_cast<double>(maxLines_) + 1);
    const double bytes = static_cast<double>(bytesBefore_ + fileBytes_) + static_cast<double>(TextBuffer::kLineOverhead) * lines;
    if (writer && !s_.text.fits(static_cast<int64_t>(lines) + 1, static_cast<int64_t>(std::min(bytes, 9e18)),
                                Document::Keep::reserve)) {
      gaveUp_ = true;
      return false;
    }
    return true;
  }

  // Looks at the part of a piece the scan has not seen yet.
  void scanPiece(long long at, const char* data, size_t size) {
    const long long end = at + static_cast<long long>(size);
    if (end <= scanned_) return;
    const size_t skip = static_cast<size_t>(std::max(0LL, scanned_ - at));
    scan_.feed(data + skip, size - skip);
    scanned_ = end;
  }

  // Where one pass over the file stands.
  struct Pass {
    bool splitting = true;  // the pieces still go to the splitter
    bool firstPiece = true;
    long long at = 0;  // where the next piece starts in the file
  };

  // Lines from here on are split and decoded as the scan now says.
  void followTheScan(DocumentLineSplitter& splitter) {
    splitter.useLineEnd(scan_.lineEnd());
    kindTaken_ = kindNow(scanComplete_);
    if (document_) b_.utf8Sequences = kindTaken_ == Kind::Utf8Foreign;
  }

  // One piece of the file: scanned, and split while the lines taken so far
  // still hold. False when the pass needs no more of the file.
  bool readPiece(DocumentLineSplitter& splitter, Pass& pass, const char* data, size_t size) {
    if (progress && !progress->step(pass.at, fileBytes_)) return stopHere(splitter, pass, data, size);
    if (size > 0) lastByte_ = data[size - 1];
    // A sealed file is opened whole first (loadFile); none of it is text.
    if (pass.at == 0 && !bytes_ && isSealedImage(std::string_view(data, size))) {
      sealed = true;
      return false;
    }
    scanPiece(pass.at, data, size);
    const long long pieceAt = pass.at;
    pass.at += static_cast<long long>(size);
    const bool tailBefore = tailAt_.has_value();
    if (tailBefore) keepTail(pieceAt, data, size);
    if (!pass.splitting) return !scanComplete_ || wantsMoreTail(pass);
    if (!takenStillHold(splitter, scanComplete_)) {
      undecided_ = true;
      pass.splitting = false;
      return !scanComplete_;
    }
    followTheScan(splitter);
    // The byte order mark is no text; a save writes it again.
    const char* const pieceData = data;
    const size_t pieceSize = size;
    if (pass.firstPiece && scan_.hasBom() && size >= kUtf8Bom.size()) {
      data += kUtf8Bom.size();
      size -= kUtf8Bom.size();
      bomSkipped_ = kUtf8Bom.size();
    }
    // A line gathered over many pieces is bounded by the memory left: one
    // endless line must not pass the budget before it is looked at.
    splitter.limitLine(static_cast<size_t>(std::max<int64_t>(0, s_.text.freeBytes())));
    bool go = splitter.feed(data, size);
    if (!tailBefore && splitter.endCodeAt()) {
      tailAt_ = static_cast<long long>(*splitter.endCodeAt() + bomSkipped_);
      keepTail(pieceAt, pieceData, pieceSize);
    }
    if (go && pass.firstPiece) go = planFromFirstPiece(size);
    pass.firstPiece = false;
    if (wrongPassword) return false;
    if (!go) pass.splitting = false;
    return pass.splitting || !scanComplete_ || wantsMoreTail(pass);
  }

  // The part of a piece (at its offset in the file) that lies in the tail.
  void keepTail(long long pieceAt, const char* data, size_t size) {
    const long long from = std::max(*tailAt_, pieceAt);
    const long long end = pieceAt + static_cast<long long>(size);
    if (from >= end || tail_.size() >= kTailKept) return;
    const size_t n = std::min(static_cast<size_t>(end - from), kTailKept - tail_.size());
    tail_.append(data + (from - pieceAt), n);
  }

  bool wantsMoreTail(const Pass& pass) const {
    return tailAt_ && tail_.size() < kTailKept && pass.at < fileBytes_;
  }

  // Broken off: the whole lines taken are the text, and the rest of the
  // file begins behind them. Lines taken under a decision that the file
  // has overturned meanwhile, or re-broken into more than fits, would not
  // save as they came: then none are kept.
  bool stopHere(const DocumentLineSplitter& splitter, const Pass& pass, const char* next, size_t size) {
    cancelled = true;
    if (streaming_) takeBackStreamedLine();
    if (undecided_ || gaveUp_) {
      forgetWhatWasRead();
      index = firstLine_;
      restAt_ = 0;
    } else if (!restAt_ && !tailAt_) {
      // Behind a Ctrl-Z the text is whole; only the tail stays short,
      // which a save asks about anyway.
      restAt_ = splitter.lineStart();
      // The last piece ended between the CR and the LF of a line end: the
      // LF belongs to the line read.
      const bool atPiece = pass.at > 0 && *restAt_ + bomSkipped_ == static_cast<uint64_t>(pass.at);
      if (atPiece && lastByte_ == '\r' && size > 0 && next[0] == '\n') ++*restAt_;
    }
    return false;
  }

  // After the pass: the whole file must agree with what was taken, and its
  // end still gives the lines every text has.
  void finishPass(DocumentLineSplitter& splitter, const Pass& pass) {
    if (cancelled) {
      readUpTo_ = pass.at;
      textLinesFromFile_ = fileLine_ - markerLines_;
      if (writer && !gaveUp_) writer->finish();
      return;
    }
    if (pass.splitting) splitter.finish();
    readUpTo_ = pass.at;
    if (undecided_ || gaveUp_ || wrongPassword) return;
    // A line cut for memory: what was read is all the text gets.
    if (splitter.cutLine()) {
      tooLong = true;
      if (!restAt_) restAt_ = splitter.lineStart();
    }
    textLinesFromFile_ = fileLine_ - markerLines_;
    lastLineUnended_ = splitter.lastLineUnended();
    if (!takenStillHold(splitter, true)) {
      undecided_ = true;
      return;
    }
    // Long lines were broken the way the whole file turns out not to want.
    if (brokeLine_ && index > firstLine_ && softly_ != breaksSoftly()) {
      undecided_ = true;
      return;
    }
    // The first line, and the second after a marker line, is read even at
    // the end of the file: an empty file gives one empty text line.
    if (!tooLong) {
      if (fileLine_ == 0) take("");
      if (fileLine_ == 1 && firstWasMarker_ && !wrongPassword) take("");
    }
    if (writer && !gaveUp_) {
      writer->finish();
      gaveUp_ = !writerFits();
    }
  }

  int readOnce() {
    index = firstLine_;
    // A document's code page begins anew with each read of it.
    if (document_) {
      if (bytesMode_) s_.text.charset().useCp437();
      else s_.text.charset().useUnicode();
    }
    if (codes()) decoder_.emplace(s_.text.charset(), !document_);
    DocumentLineSplitter splitter([this](std::string_view line) { return take(line); });
    splitter.takeParts([this](std::string_view part, bool first) { return takePart(part, first); });
    splitter_ = &splitter;
    // The text goes into room taken at once for the whole file.
    if (fileBytes_ > 0) b_.reserveText(std::min<int64_t>(fileBytes_, s_.machine.textBudget));
    Pass pass;
    const auto sink = [&](const char* data, size_t size) { return readPiece(splitter, pass, data, size); };
    const int err = bytes_ ? feedPieces(*bytes_, sink) : readFileChunks(s_.machine.drives, name_, sink);
    if (sealed && !bytes_) {
      splitter_ = nullptr;
      return err;
    }
    // Only a read that failed, or the wrong password, ends a pass early
    // while the scan still needs the rest.
    if (err == 0 && !wrongPassword) scanComplete_ = true;
    finishPass(splitter, pass);
    splitter_ = nullptr;
    if (decoder_) placeholders_ = decoder_->placeholders();
    return err;
  }

  // Back to the text before the read. A second read after giving up on
  // breaking goes the plain way; one after a decision overturned, under
  // the decision of the whole file.
  void forgetWhatWasRead() {
    if (document_) {
      b_.reset(b_.maxLines());
    } else {
      const int32_t end = std::min(writer ? writer->nextLine() : index + 1, b_.capacity());
      for (int32_t n = firstLine_; n <= end; ++n) b_.setLine(n, "");
    }
    s_.layout = layoutBefore_;
    s_.text.dropSoftEndsFrom(firstLine_);
    softly_ = brokeLine_ = decided_ = streaming_ = false;
    softHeld_.clear();
    if (gaveUp_) mayReflow_ = false;
    writer.reset();
    gaveUp_ = undecided_ = false;
    kindTaken_ = Kind::Ascii;
    fileLine_ = 0;
    firstWasMarker_ = sawPasswordLine = wrongPassword = tooLong = full = false;
    charsRead_ = 0;
    replaced = 0;
    restAt_.reset();
    tailAt_.reset();
    tail_.clear();
    bomSkipped_ = 0;
    markerLines_ = textLinesFromFile_ = 0;
    lastLineUnended_ = false;
  }
};

// The file can be read: say so and, for a document, start from an empty
// text. False (the error shown) when it cannot.
bool beginLoading(EditorState& s, bool document, const std::string& name) {
  if (failed(s, checkReadable(s.machine.drives, name))) {
    if (document) s.carried.loadName.clear();
    return false;
  }
  showMessage(s, "  Die Datei wird geladen ...  ", " Hinweis ", s.colours.colorDialogFg,
              s.colours.colorDialogBg, 13);
  if (document) {
    s.text.reset(s.text.maxLines());
    s.layout.saveLayout = false;
  }
  return true;
}

// A wrong password: a block goes in not at all; a document load starts the
// editor again with an empty text in the program directory.
void rejectWrongPassword(EditorState& s, bool document, int32_t firstLine, int32_t index) {
  showError(s, kWrongPassword);
  if (!document) {
    for (int32_t n = firstLine; n < index; ++n) s.text.setLine(n, "");
    return;
  }
  changeToDirectoryOf(s, s.carried.helpPath);
  s.screen().cls();
  CarriedValues carried = s.carried.kept();
  carried.noAutoLoad = true;
  restartEditor(carried);
}

// Deciphers the lines read, counting them in the box as it goes; the clock
// is stopped meanwhile so that it does not write over the count. A
// protected file holds CP437: into a UTF-8 text its characters go as codes.
void decipherLines(EditorState& s, int32_t firstLine, const std::string& password, bool intoCodes) {
  Document& b = s.text;
  const int key = textKey(password);
  showMessage(s, "  Der Text wird entschl\x81sselt       ", " Hinweis ", s.colours.colorDialogFg,
              s.colours.colorDialogBg, 13);
  const bool clockWasOn = s.clockOn;
  s.clockOn = false;
  for (int32_t n = firstLine; n <= b.lineCount(); ++n) {
    const std::string& line = b.line(n);
    if (!line.empty()) {
      const std::string plain = decryptLine(line, key);
      b.setLine(n, intoCodes ? b.charset().fromCp437(plain) : plain);
    }
    s.screen().printAt(14, 36, std::to_string(n));
    // Let the count be seen moving on a long text.
    if ((n & 4095) == 0) s.machine.present();
  }
  s.clockOn = clockWasOn;
}

// Breaks the lines longer than the width from wrapFrom on; where the reader
// broke them already, this only settles the count.
void breakLongLines(EditorState& s, const FileReader& reader, int32_t wrapFrom) {
  if (reader.brokeSoftly()) return;
  int32_t from = wrapFrom;
  if (reader.writer) {
    s.text.extendTo(s.text.lineCount() + reader.writer->insertedLines());
    from = reader.writer->nextLine();
  }
  reflowLines(s, s.text, s.layout.leftMargin, s.layout.rightMargin, from);
}

// The loaded text becomes the document: cursor at its start, named, not
// modified, its margins; and what a save needs to write it back as it came
// and to notice a change made to the file meanwhile.
void adoptLoadedDocument(EditorState& s, const std::string& name, const FileReader& reader,
                         const FileStamp& stamp) {
  const HostTextScan& scan = reader.scan();
  s.view.topLine = 1;
  s.view.curLine = 1;
  s.text.clearBlock();
  s.doc.askNameOnSave = false;
  s.text.setModified(false);
  adoptDocumentPath(s, name);
  s.doc.lineEnd = scan.savedLineEnd();
  // A plain ASCII file with LF line ends comes from Linux: characters typed
  // into it are written in UTF-8, as its other programs expect.
  s.doc.encoding = s.text.charset().isUnicode() ? TextEncoding::Utf8
                   : reader.sawPasswordLine     ? TextEncoding::Cp437
                                                : scan.encoding();
  s.doc.bom = scan.hasBom() && !reader.sawPasswordLine;
  s.doc.partlyLoaded = reader.full || reader.tooLong || reader.failed || reader.stoppedShort();
  s.doc.unloadedBytes = s.doc.partlyLoaded ? reader.unloadedBytes() : 0;
  s.doc.finalLineEnd = reader.finalLineEnd();
  s.doc.tail = reader.tail();
  s.doc.tailSize = reader.tailSize();
  s.doc.marginFromText = false;
  // Plain ASCII is CP437 as much as UTF-8: the kind is the one its saved
  // file loads as, so that a load, a save and a load give the same text.
  const TextEncoding kind = scan.plainAscii() && !s.doc.bom ? TextEncoding::Cp437 : s.doc.encoding;
  const int rightBefore = s.layout.rightMargin;
  if (!s.layout.saveLayout) deriveMargins(s, isDosDocument(kind, s.doc.lineEnd, s.doc.path));
  // Lines broken softly were broken at the width the text had: it stays,
  // so that typing into a piece wraps where the breaking did.
  if (reader.brokeSoftly() && s.text.anySoftEnds()) s.layout.rightMargin = std::max(s.layout.rightMargin, rightBefore);
  s.view.curCol = s.layout.leftMargin + 2;
  s.doc.stamp = stamp;
  drawFrame(s);
  redrawWindow(s);
  drawStatusPath(s);  // the hints below belong to this file
  if (reader.bytesMode() || reader.placeholders()) hintAndWait(s, kCannotShow);
  mentionNewerRescueCopy(s, s.doc.path, stamp);
}

// A block file that does not fit goes in not at all rather than in part:
// the text is left as it was. True when it was refused.
bool refuseBlockThatDoesNotFit(EditorState& s, const FileReader& reader, int32_t firstLine) {
  if (!reader.tooLong && !reader.full && !reader.stoppedShort()) return false;
  // Lines broken on the way went in behind the count of lines read.
  const int32_t last = reader.writer ? std::max(reader.index, reader.writer->nextLine()) : reader.index;
  for (int32_t n = firstLine; n <= last && n <= s.text.capacity(); ++n) s.text.setLine(n, "");
  s.text.dropSoftEndsFrom(firstLine);
  // Broken off with Esc: the user knows, and the text is as it was.
  if (reader.stoppedShort()) return true;
  showError(s, "  Der Text w\x81rde zu lang werden  -- Taste dr\x81" "cken --  ");
  return true;
}

// The lines that went in are the text; a file that did not go in whole
// says how much did. The number of lines read.
int32_t settleLinesRead(EditorState& s, const FileReader& reader, int32_t firstLine) {
  if (reader.tooLong) showError(s, kTooLong);
  s.text.finishLoad(firstLine, reader.index);
  const int32_t linesRead = reader.index - firstLine;
  if (reader.stoppedShort())
    hintAndWait(s, " Laden abgebrochen: nur " + std::to_string(linesRead) + " Zeilen geladen" + kPressKey);
  else if (reader.full)
    showError(s, " Die Datei ist zu gro\xE1: nur " + std::to_string(linesRead) + " Zeilen geladen" + kPressKey);
  return linesRead;
}

// What a sealed file gave: its text, or a refusal.
enum class Sealed { No, Opened, Refused, TooLong, Unreadable };

// A sealed file is opened whole before any of it counts: its text is
// handed out only once the tag shows that it is the one that was saved
// with this password. One too big for the text memory is not read at all.
Sealed openSealed(EditorState& s, const std::string& name, const std::string& password, std::string& text,
                  int& error) {
  // base64 takes four bytes for three.
  const size_t most = static_cast<size_t>(std::max<int64_t>(0, s.machine.textBudget)) / 3 * 4 + 4096;
  std::string image;
  error = readFileBytes(s.machine.drives, name, image, most);
  if (error == kOutOfMemory) return Sealed::TooLong;
  if (error != 0) return Sealed::Unreadable;
  std::optional<std::string> opened = openSealedBytes(image, password);
  if (!opened) return Sealed::Refused;
  text = std::move(*opened);
  return Sealed::Opened;
}

// A document is loaded by a fresh start that brings it in.
[[noreturn]] void restartWithDocument(EditorState& s, const std::string& name, const std::string& password) {
  CarriedValues carried = s.carried.kept();
  carried.documentPassword = password;
  // The file just found is the one loaded: its full name, so that nothing
  // on the way can make a relative one mean another. The start-up gives a
  // name without a dot the default extension; the dot says it is complete.
  const std::string full = s.machine.drives.canonical(name);
  carried.loadName = dosFileName(full).find('.') == std::string::npos ? full + "." : full;
  restartEditor(carried);
}

}  // namespace

int32_t loadFile(EditorState& s, FileKind kind, const std::string& fileName, int32_t firstLine,
                 int32_t wrapFrom) {
  return loadFile(s, kind, fileName, firstLine, wrapFrom, s.carried.documentPassword);
}

int32_t loadFile(EditorState& s, FileKind kind, const std::string& fileName, int32_t firstLine,
                 int32_t wrapFrom, const std::string& password) {
  const bool document = kind == FileKind::Document;
  const std::string name = document ? normaliseFileName(s, fileName, true, 0, 0) : fileName;
  if (!beginLoading(s, document, name)) return 0;

  const FileStamp stamp = fileStamp(s.machine.drives, name);
  FileReader reader(s, document, name, password, firstLine, wrapFrom);
  // A big file shows how far it is; Esc keeps what came in so far.
  const auto readShowingProgress = [&] {
    ProgressBox progress(s, "Die Datei wird geladen ...", true);
    reader.progress = &progress;
    const int e = reader.read();
    reader.progress = nullptr;
    return e;
  };
  int err = readShowingProgress();
  std::string sealedText;
  const Sealed sealed = reader.sealed && err == 0 ? openSealed(s, name, password, sealedText, err) : Sealed::No;
  if (sealed == Sealed::TooLong || sealed == Sealed::Unreadable) {
    if (sealed == Sealed::TooLong) showError(s, kTooLong);
    else failed(s, err);
    return 0;
  }
  if (sealed == Sealed::Refused) {
    rejectWrongPassword(s, document, firstLine, firstLine);
    return 0;
  }
  if (sealed == Sealed::Opened) {
    reader.readFrom(sealedText);
    err = readShowingProgress();
  }
  failed(s, err);
  if (document) {
    // A file whose characters did not fit its code page keeps its UTF-8
    // sequences as bytes.
    if (!reader.unicodeDocument()) s.text.charset().useCp437();
    s.text.setUtf8Sequences(reader.bytesMode() && reader.scan().encoding() == TextEncoding::Utf8Foreign);
  }

  if (reader.wrongPassword) {
    rejectWrongPassword(s, document, firstLine, reader.index);
    return 0;
  }
  if (!document && refuseBlockThatDoesNotFit(s, reader, firstLine)) return 0;
  const int32_t linesRead = settleLinesRead(s, reader, firstLine);

  if (!document) s.block.lastFile = name;
  // A password given for a file without a password line does not touch the
  // text: deciphering plain lines would garble them, and a typo in the name
  // field must not do that. The password still protects the next save.
  if (!password.empty() && reader.sawPasswordLine) decipherLines(s, firstLine, password, !document && s.text.charset().isUnicode());
  breakLongLines(s, reader, wrapFrom);
  if (document) {
    adoptLoadedDocument(s, name, reader, stamp);
    s.doc.sealed = sealed == Sealed::Opened;
  }
  // As a document load says what it cannot show, a block says what it
  // could not take, in the words of a paste.
  if (!document && reader.replaced > 0)
    hintAndWait(s, " " + std::to_string(reader.replaced) + " Zeichen ohne CP437-Form als \"?\" eingef\x81gt  -- Taste dr\x81"
                   "cken -- ");
  // A block into a UTF-8 text says what it brought that shows as placeholders.
  else if (!document && reader.placeholders())
    hintAndWait(s, kCannotShow);
  return linesRead;
}

void loadDialog(EditorState& s, FileKind kind, const std::string& initialName) {
  const bool document = kind == FileKind::Document;
  Screen& sc = s.screen();
  const ColourSet& c = s.colours;

  sc.color(c.colorDialogFg, c.colorDialogBg);
  drawBoxFrame(s, kNameBox);
  sc.printAt(kNameCloseBox.top, kNameCloseBox.left, "[\xF0]");
  sc.printAt(kNameBox.top, kNameBox.left + 3, kindLabel(kind) + " Laden \xC4\xC4\xC4\xC4");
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
    DialogScope scope(s, ScreenContext::NameDialog, nameDialogZones());
    r = nameField(s, initialName, 7, 6, c.colorDialogInput, {.fileMode = true, .chooseFile = selectFile});
  }
  if (r.text.empty()) {
    repaintTextRows(s, 6);
    return;
  }
  std::string name = r.text;
  // The password typed goes with the file it names: a document takes it
  // over with the restart, a block only for its reading. Until then a
  // rescue copy is written with the document's own.
  const std::string password = takePasswordOff(name);
  sc.color(c.colorDialogFg, c.colorDialogBg);
  // A Linux path means here what it means on the command line.
  name = s.machine.drives.fromUserPath(name);
  name = normaliseFileName(s, name, true, 7, 6);

  if (document) {
    if (failed(s, checkReadable(s.machine.drives, name))) {
      repaintTextRows(s, 6);
      return;
    }
    restartWithDocument(s, name, password);
  }
  loadFile(s, FileKind::Block, name, s.text.lineCount() + 1, s.text.lineCount() + 1, password);
}

}  // namespace orv

#include "print/print_run.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "platform/machine/cp437.h"
#include "core/display.h"
#include "ui/key_wait.h"
#include "print/print_dialog.h"
#include "ui/runtime_errors.h"
#include "ui/window_services.h"

namespace orv {

namespace {

constexpr char kFormFeed = 12;
const std::string kLineEnd = "\r\n";
// Bytes gathered before they go to the port; a page boundary with a pause
// always sends what is there.
constexpr size_t kChunk = 16384;

class Run {
 public:
  Run(EditorState& s, const PrinterOptions& options) : s_(s), job_(s.machine, options) {}

  bool open() {
    const int port = s_.layout.printerPort.size() > 3 ? s_.layout.printerPort[3] - '0' : 1;
    return check(job_.open(port, s_.doc.name));
  }
  // ASCII of the run's own: blanks and line ends.
  void add(const std::string& ascii) {
    if (unicode_) pendingText_.append(ascii.begin(), ascii.end());
    else pending_ += ascii;
  }
  void add(char c) { add(std::string(1, c)); }
  // A line of the text: a UTF-8 document's codes go as their characters,
  // one each, kept bytes that are no character as U+FFFD.
  void addLine(std::string_view codes) {
    if (!unicode_) {
      pending_ += codes;
      return;
    }
    if (s_.text.utf8Sequences()) {
      addSequences(codes);
      return;
    }
    const CharSet& cs = s_.text.charset();
    for (char c : codes) {
      const auto code = static_cast<uint8_t>(c);
      char32_t ch = cs.charOf(code);
      if (ch == CharSet::kPlaceholder) {
        std::string bytes;
        cs.appendBytes(bytes, code);
        size_t pos = 0;
        const std::optional<char32_t> one = decodeUtf8(bytes, pos);
        if (one && pos == bytes.size()) ch = *one;
      }
      pendingText_ += ch;
    }
  }
  // A text read as bytes keeps the UTF-8 sequences of its file: each is
  // one character, a lone byte a CP437 one.
  void addSequences(std::string_view line) {
    const std::string bytes(line);
    for (size_t pos = 0; pos < bytes.size();) {
      const auto b = static_cast<uint8_t>(bytes[pos]);
      const size_t start = pos;
      if (b >= 0x80) {
        const std::optional<char32_t> ch = decodeUtf8(bytes, pos);
        if (ch && pos - start > 1) {
          pendingText_ += *ch;
          continue;
        }
      }
      pos = start + 1;
      // As a DOS text goes to the spooler: only tab and the line codes stay
      // control codes.
      const bool plain = (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\f' || b == '\r';
      pendingText_ += plain ? static_cast<char32_t>(b) : cp437ToUnicode(b);
    }
  }
  bool flushIfFull() { return pending_.size() + pendingText_.size() < kChunk || flush(); }
  bool flush() {
    const int err = unicode_ ? job_.writeText(pendingText_) : job_.write(pending_);
    pending_.clear();
    pendingText_.clear();
    return check(err);
  }
  bool finish() { return flush() && check(job_.finish()); }

 private:
  bool check(int err) {
    if (err == 0) return true;
    job_.abandon();
    reportRuntimeError(s_, err);
    return false;
  }

  EditorState& s_;
  PrinterJob job_;
  bool unicode_ = s_.text.charset().isUnicode() || s_.text.utf8Sequences();
  std::string pending_;
  std::u32string pendingText_;
};

void pauseForPaper(EditorState& s) {
  showMessage(s, " Pause zum Papierwechseln  -- Taste Dr\x81" "cken -- ", " Hinweis ", s.colours.colorKeyName,
              s.colours.colorFrame, 19);
  s.screen().showCursor(false);
  // Keyboard only: a click would act on the text under the box.
  waitForKeyboard(s);
  s.screen().printAt(20, 6, " Bitte warten ...                             ");
}

}  // namespace

void printLines(EditorState& s, int32_t first, int32_t last, const PrinterOptions& options) {
  first = std::max<int32_t>(first, 1);
  last = std::min<int32_t>(last, s.text.lineCount());
  Run run(s, options);
  if (!run.open()) return;
  const std::string topLines = [&] {
    std::string t;
    for (int i = 0; i < s.layout.topMargin; ++i) t += kLineEnd;
    return t;
  }();
  const std::string indent(static_cast<size_t>(std::max(0, s.layout.leftMargin)), ' ');
  run.add(topLines);
  int onPage = 0;
  for (int32_t n = first; n <= last; ++n) {
    run.add(indent);
    run.addLine(s.text.line(n));
    run.add(kLineEnd);
    ++onPage;
    if (onPage == s.layout.linesPerPage) {
      // After the last line only the final form feed ends the page, but
      // the next page's top margin comes before it all the same.
      if (n != last) {
        run.add(kFormFeed);
        if (s.layout.paperType == 1) {
          // The page must be out before the user changes the sheet.
          if (!run.flush()) return;
          pauseForPaper(s);
        }
      }
      run.add(topLines);
      onPage = 0;
    }
    if (!run.flushIfFull()) return;
  }
  run.add(kFormFeed);
  run.finish();
}

void printRange(EditorState& s, int32_t first, int32_t last) {
  const std::string port = s.layout.printerPort;
  const int paper = s.layout.paperType, lines = s.layout.linesPerPage, top = s.layout.topMargin;
  const bool go = printDialog(s);
  drawFrame(s);
  if (s.layout.printerPort != port || s.layout.paperType != paper || s.layout.linesPerPage != lines || s.layout.topMargin != top)
    s.text.setModified();
  if (go) printLines(s, first, last);
  redrawWindow(s);
  drawFrame(s);
}

}  // namespace orv

// Splitting the bytes of a document file into lines, piece by piece, so that
// a large file is never held twice.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/cp437.h"

namespace orv {

class DocumentLineSplitter {
 public:
  // sink gets each line without its end and returns false to stop reading.
  using Sink = std::function<bool(std::string_view line)>;
  explicit DocumentLineSplitter(Sink sink) : sink_(std::move(sink)) {}

  // Returns false once reading has ended (the sink stopped, or the file's
  // end-of-file code was met); later pieces are then ignored.
  bool feed(const char* data, size_t size);
  // Hands over a last line that has no line end.
  void finish();

  // '\r' (the default): a line ends at CR, an LF right after it belongs to
  // the line end, a lone LF is a character, Ctrl-Z ends a plain file.
  // '\n', for a file written on Linux: every LF ends a line, a CR right
  // before it belongs to the line end, and Ctrl-Z is a character (no Linux
  // program ends a text with it). Set before the first piece; it may go
  // from '\r' to '\n' between pieces, as a reader that decides while it
  // reads finds the first lone LF.
  void useLineEnd(char end) { lineEnd_ = end; }
  // True once the CR rule split a line where the LF rule would not: at a
  // CR without an LF after it, or at the end code. Until then the lines
  // given are the same under both rules.
  bool splitByCrAlone() const { return splitByCrAlone_; }

  // True once one of the first two lines was the password line.
  bool isProtected() const { return protected_; }

  // The longest line handed over. A line that grows beyond it (one endless
  // line in a huge file) goes out cut there and reading ends, so that what
  // is gathered never passes what may be kept. It may change between
  // pieces; without it lines are as long as they come.
  void limitLine(size_t bytes) { lineLimit_ = bytes; }
  // True once a line was cut at the limit.
  bool cutLine() const { return cut_; }

  // Offsets in the bytes fed so far. While the sink has a line, lineStart
  // is where that line began; once a line was cut, where the rest of it
  // begins.
  uint64_t lineStart() const { return lineStart_; }
  // Where the end code stood that ended reading; none when it did not.
  std::optional<uint64_t> endCodeAt() const { return endCodeAt_; }
  // The last line handed over had no line end (the file, or the text in
  // front of the end code, ended inside it).
  bool lastLineUnended() const { return unended_; }

 private:
  Sink sink_;
  std::string pending_;  // a line begun in an earlier piece
  bool afterCr_ = false;  // the last byte seen ended a line with CR
  bool splitByCrAlone_ = false;
  bool ended_ = false;
  bool protected_ = false;
  int linesSeen_ = 0;  // up to 2
  bool firstWasMarker_ = false;
  char lineEnd_ = '\r';  // '\n' for a file written on Linux
  size_t lineLimit_ = static_cast<size_t>(-1);
  bool cut_ = false;
  uint64_t fed_ = 0;        // bytes of the pieces before the current one
  uint64_t lineStart_ = 0;  // where the line being gathered began
  std::optional<uint64_t> endCodeAt_;
  bool unended_ = false;
  bool gather(const char* p, size_t n);
  bool emit(std::string_view line) {
    if (linesSeen_ < 2) lookAtFirstLines(line);
    if (!sink_(line)) ended_ = true;
    return !ended_;
  }
  void lookAtFirstLines(std::string_view line);
};

// What a first pass over a whole file finds: how its lines end, and whether
// it is UTF-8. Fed the file piece by piece.
class HostTextScan {
 public:
  void feed(const char* data, size_t size);

  // A file in which every LF follows a CR is read by the CR rule; any other
  // file with an LF by the LF rule (a DOS file with one stray LF, or a
  // Linux file with a few CR LF lines, then both read as they look).
  char lineEnd() const { return lfAlone_ > 0 ? '\n' : '\r'; }
  // What a save writes after each line: what most of the lines had, CR LF
  // on a tie and for a file read by the CR rule.
  std::string savedLineEnd() const { return lfAlone_ > lfAfterCr_ ? "\n" : "\r\n"; }

  TextEncoding encoding() const;
  // What encoding() says of the bytes fed so far, were the file to end
  // after the last whole character; Cp437 as long as all was ASCII.
  TextEncoding encodingSoFar() const;
  bool anyNonAscii() const { return nonAscii_; }
  // Nothing but ASCII text (no § or ¶ codes either): such a file is UTF-8
  // as much as CP437.
  bool plainAscii() const { return !nonAscii_ && !foreign_; }
  // The file begins with the UTF-8 byte order mark: it is no part of the
  // text and marks the file as UTF-8.
  bool hasBom() const { return bom_; }

 private:
  uint64_t lfAlone_ = 0, lfAfterCr_ = 0;
  bool lastWasCr_ = false;
  bool nonAscii_ = false, invalid_ = false, foreign_ = false;
  bool bom_ = false;
  uint64_t offset_ = 0;            // bytes before the current piece
  bool sequenceAtStart_ = false;  // the sequence being read began the file
  int pending_ = 0;       // continuation bytes still expected
  int sequenceLength_ = 0;
  char32_t codePoint_ = 0;
  void endSequence();
};

// Decodes one line of a UTF-8 file of TextEncoding::Utf8 into CP437, and
// encodes a line back: codes 128..255 and § (21) and ¶ (20) as their UTF-8
// form, every other code as the byte it is.
// With replaced, a line of a TextEncoding::Utf8Foreign file for a text that
// holds CP437 codes alone: each character without a code becomes "?" and
// is counted there.
std::string utf8LineToCp437(std::string_view line, int64_t* replaced = nullptr);
std::string cp437LineToUtf8(std::string_view line);
void appendCp437AsUtf8(std::string& out, std::string_view line);
// A line of an TextEncoding::Utf8Foreign file made valid UTF-8 for saving: its
// sequences stay as they are, and a byte that belongs to none (a character
// typed in the editor) is written as the UTF-8 form of its CP437 glyph.
std::string mendedUtf8Line(std::string_view line);
void appendMendedUtf8(std::string& out, std::string_view line);

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The lines of a whole file (no empty line is added for an empty file).
std::vector<std::string> splitDocumentLines(const std::string& bytes);

}  // namespace orv

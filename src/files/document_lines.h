// Splitting the bytes of a document file into lines, piece by piece, so that
// a large file is never held twice.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/char_set.h"
#include "platform/machine/cp437.h"

namespace orv {

class DocumentLineSplitter {
 public:
  // sink gets each line without its end and returns false to stop reading.
  using Sink = std::function<bool(std::string_view line)>;
  explicit DocumentLineSplitter(Sink sink) : sink_(std::move(sink)) {}

  // A line that goes on past the end of a piece may be handed over in
  // parts instead of gathered: each part as the piece ends inside the line
  // (first for its first part), then the rest through the sink as if it
  // were the line. The part sink takes a part, declines it (the line is
  // gathered as ever, from this part on), or stops reading; a line stopped
  // so is not cut: where the rest of the file begins is the part sink's to
  // say.
  enum class Part { taken, declined, stop };
  using PartSink = std::function<Part(std::string_view part, bool first)>;
  void takeParts(PartSink parts) { parts_ = std::move(parts); }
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
  PartSink parts_;
  bool inParts_ = false;  // the line being read went out in parts so far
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
  bool goOn(const char* p, size_t n);
  bool emit(std::string_view line) {
    if (linesSeen_ < 2 && !inParts_) lookAtFirstLines(line);
    inParts_ = false;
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
  // Control codes other than the white space and line codes were seen: in
  // a UTF-8 document even a line of ASCII then needs decoding.
  bool controlCodes() const { return controls_; }
  // The file begins with the UTF-8 byte order mark: it is no part of the
  // text and marks the file as UTF-8.
  bool hasBom() const { return bom_; }
  // The bytes seen so far are a UTF-8 text to be edited as characters: the
  // byte order mark, or more characters beyond ASCII in UTF-8 than bytes
  // that are none (a stray byte in a UTF-8 text is kept as it is, while a
  // CP437 text, whose umlauts are no UTF-8, stays CP437).
  // whole: the file ends here, and a sequence it ends inside counts too.
  bool readsAsUtf8(bool whole = true) const {
    const uint64_t invalid = invalidBytes_ + (whole && pending_ > 0 ? 1 : 0);
    return bom_ || (sequences_ > 0 && invalid < sequences_);
  }

 private:
  uint64_t lfAlone_ = 0, lfAfterCr_ = 0;
  bool lastWasCr_ = false;
  bool nonAscii_ = false, invalid_ = false, foreign_ = false, controls_ = false;
  uint64_t sequences_ = 0, invalidBytes_ = 0;  // characters in UTF-8 beyond ASCII; bytes in none
  bool bom_ = false;
  uint64_t offset_ = 0;            // bytes before the current piece
  bool sequenceAtStart_ = false;  // the sequence being read began the file
  int pending_ = 0;       // continuation bytes still expected
  int sequenceLength_ = 0;
  char32_t codePoint_ = 0;
  void endSequence();
  void invalidByte() {
    invalid_ = true;
    ++invalidBytes_;
  }
};

// Decodes the lines of a UTF-8 file into the codes of a UTF-8 document's
// code page: each character its code (taken where it has none yet), each
// byte that belongs to no character a code that keeps it. One decoder
// serves one read of a file and remembers the codes it found, so that the
// text's characters cost a table look-up each.
class Utf8LineDecoder {
 public:
  // lenient: a character for which no code is left becomes "?" and is
  // counted; otherwise the decode fails.
  Utf8LineDecoder(CharSet& charset, bool lenient) : cs_(charset), lenient_(lenient) {}
  // The line in codes: a view of the line itself when it needs no change,
  // else of the decoder's buffer until the next call. None when the code
  // page ran full.
  std::optional<std::string_view> decode(std::string_view line);
  // The same for a line of CP437 bytes (a file that is no UTF-8).
  std::optional<std::string_view> decodeCp437(std::string_view line);
  // A code that shows as a placeholder came in (a wide or combining
  // character, a control code, a byte that is no UTF-8).
  bool placeholders() const { return placeholders_; }
  int64_t replaced() const { return replaced_; }

 private:
  CharSet& cs_;
  const bool lenient_;
  bool placeholders_ = false;
  int64_t replaced_ = 0;
  std::string out_;
  std::array<uint8_t, 0x800> small_{};  // code of U+0000..U+07FF; 0 not yet known
  std::array<uint8_t, 256> kept_{};     // code of a lone byte kept as it is
  struct Slot {
    char32_t ch = 0;
    uint8_t code = 0;
  };
  std::array<Slot, 256> large_{};  // codes of characters from U+0800 on, recently met
  bool put(char32_t ch);
  bool putKept(uint8_t byte);
  bool taken(std::optional<uint8_t> code);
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

// What a save writes for each code of a UTF-8 document, looked up once a
// save rather than once a character.
class CodeBytes {
 public:
  explicit CodeBytes(const CharSet& charset);
  void append(std::string& out, std::string_view codes) const;

 private:
  std::array<std::string, 256> bytes_;
  std::array<bool, 256> same_{};  // the code is the byte written
};

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The lines of a whole file (no empty line is added for an empty file).
std::vector<std::string> splitDocumentLines(const std::string& bytes);

}  // namespace orv

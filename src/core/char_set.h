// What the bytes of a document's lines stand for. The text is kept one
// byte a character, so that every command that counts, wraps, centres,
// searches or moves by columns works on bytes alike in every document.
//
// A DOS document's bytes are CP437 codes, and no other character has one.
// A UTF-8 document has a code page of its own: ASCII keeps its codes, and
// every code 128..255 stands for its CP437 character until another
// character of the text needs a code; that one then takes a code whose
// CP437 character the text has not used (box drawing and Greek letters
// first, so that the German letters keep theirs), and the control codes
// that a text rarely holds come last. A character keeps its code for the
// rest of the session: undo, the block and the journal see only bytes.
// What a terminal cannot show in one cell (a wide or combining character,
// a control code, bytes that are no UTF-8) takes a code too, keeps its
// bytes for the save and shows as one placeholder cell.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orv {

class CharSet {
 public:
  static constexpr char32_t kPlaceholder = U'\uFFFD';

  CharSet() { useCp437(); }
  // A DOS document's: every code its CP437 character (the start).
  void useCp437();
  // A UTF-8 document's, with no code taken yet.
  void useUnicode();
  bool isUnicode() const { return unicode_; }

  // The character a code stands for (for kept bytes, kPlaceholder).
  char32_t charOf(uint8_t code) const;
  // The code shows as a placeholder cell: its bytes are kept, not shown.
  bool isPlaceholder(uint8_t code) const;
  // What the screen shows for a code.
  char32_t glyphOf(uint8_t code) const { return isPlaceholder(code) ? kPlaceholder : charOf(code); }

  // The code a character has in this text, without taking one.
  std::optional<uint8_t> findCode(char32_t ch) const;
  // The code for a character that goes into the text: the one it has, or
  // a free one taken for it (UTF-8 documents); none when the code page is
  // full, or for a DOS document, a character without a CP437 form.
  std::optional<uint8_t> codeFor(char32_t ch);
  // A code for bytes that are kept as they are (shown as a placeholder).
  std::optional<uint8_t> codeForKept(std::string_view bytes);

  // Case forms and letters through the characters (a capital that has no
  // code yet takes one; a code stays itself when none is left).
  uint8_t toUpper(uint8_t code);
  uint8_t toLower(uint8_t code);
  bool isLetterCode(uint8_t code) const;

  // The CP437 code of a code's character, for what works on CP437 (line
  // junctions, the printer): a DOS document's code itself; none for a
  // character without a CP437 form and for kept bytes.
  std::optional<uint8_t> cp437Of(uint8_t code) const;

  // What a save writes for a code: its UTF-8 form or its kept bytes (a
  // DOS document: the byte).
  void appendBytes(std::string& out, uint8_t code) const;
  void appendLine(std::string& out, std::string_view codes) const {
    for (char c : codes) appendBytes(out, static_cast<uint8_t>(c));
  }
  // CP437 text the editor itself puts into the document (a date, a line
  // graphic, a character of the ASCII table) in this text's codes; a
  // character with no code left becomes "?".
  std::string fromCp437(std::string_view cp437);
  // UTF-8 text that comes in as typed (a paste) in this text's codes; a
  // character without a code (beyond CP437 in a DOS document, or the code
  // page full) and a byte that is no UTF-8 become "?", counted in missing.
  std::string fromUtf8(std::string_view utf8, int* missing = nullptr);

  // Codes that stand for themselves in every text and are never given to
  // another character: NUL, the white space and line codes, Ctrl-Z, ESC
  // and ASCII.
  static constexpr bool fixedCode(uint8_t c) {
    return c == 0 || (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == 0x1B || (c >= 0x20 && c < 0x7F);
  }

  // How many codes were taken since useUnicode: a listener (the journal)
  // sees a new one by this number growing.
  int taken() const { return taken_; }

 private:
  bool unicode_ = false;
  int taken_ = 0;
  std::array<char32_t, 256> char_{};      // what each code stands for
  std::array<bool, 256> claimed_{};       // the text holds this code's character
  std::array<std::string, 256> kept_{};   // kept bytes of a placeholder code
  std::unordered_map<char32_t, uint8_t> index_;  // character -> code, beyond ASCII
  // Whether each code shows as a placeholder, settled whenever the code's
  // meaning changes: the screen and the decoder ask for every character.
  std::array<bool, 256> placeholder_{};
  void settle(uint8_t code);
  std::optional<uint8_t> freeCode() const;
  uint8_t claim(uint8_t code, char32_t ch);
};

}  // namespace orv

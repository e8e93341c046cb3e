// Code page 437 and Unicode.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace orv {

// How a text file on the host holds its characters.
enum class TextEncoding {
  Cp437,        // ASCII only, or not valid UTF-8: the bytes are the text
  Utf8,         // valid UTF-8, every character with a CP437 form
  Utf8Foreign,  // valid UTF-8 with characters that have none
};

// The glyph of every CP437 code, control codes as their symbols (18 "↕").
char32_t cp437ToUnicode(uint8_t code);
// CP437 code for a Unicode character; nullopt when it has none.
std::optional<uint8_t> unicodeToCp437(char32_t ch);
// Conversions of whole strings (UTF-8 <-> CP437). Characters without CP437
// form become '?' in toCp437. Text keeps its structure: tab, LF, FF and CR
// stay control characters in cp437ToUtf8 (every other code becomes its
// glyph), and utf8ToCp437 passes ASCII control characters through.
std::string cp437ToUtf8(const std::string& cp437);
std::string utf8ToCp437(const std::string& utf8);
// A text file written in UTF-8 (valid, with characters beyond ASCII, each
// of them with a CP437 form; a leading byte order mark is dropped) in
// CP437; nullopt for any other bytes, which are taken as CP437 already.
std::optional<std::string> cp437FromUtf8File(const std::string& bytes);
// Upper case of a CP437 character as DOS folds names: ASCII letters and the
// accented letters that have a capital form in the code page.
uint8_t foldCp437(uint8_t c);
// One UTF-8 encoding of a code point.
std::string encodeUtf8(char32_t ch);
// Decodes the character at pos and moves pos behind it. A malformed or
// truncated sequence gives nullopt and moves pos on by one byte.
std::optional<char32_t> decodeUtf8(const std::string& utf8, size_t& pos);
// Bytes of the sequence a lead byte starts (1..4); 0 for a byte that cannot
// start one (a continuation byte, 0xC0, 0xC1, 0xF5..0xFF).
int utf8SequenceLength(uint8_t lead);

}  // namespace orv

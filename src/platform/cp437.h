// Code page 437 and Unicode.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace orv {

// The glyph of every CP437 code, control codes as their symbols (18 "↕").
char32_t cp437ToUnicode(uint8_t code);
// CP437 code for a Unicode character; nullopt when it has none.
std::optional<uint8_t> unicodeToCp437(char32_t ch);
// Conversions of whole strings (UTF-8 <-> CP437). Characters without CP437
// form become '?' in toCp437.
std::string cp437ToUtf8(const std::string& cp437);
std::string utf8ToCp437(const std::string& utf8);
// One UTF-8 encoding of a code point.
std::string encodeUtf8(char32_t ch);

}  // namespace orv

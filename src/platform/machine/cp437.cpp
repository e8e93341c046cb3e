/*
 * Converts between CP437 and Unicode, for single characters and whole strings. Two glyph tables
 * serve the forward direction, and a sorted table built from them serves the way back. Both
 * functions that read UTF-8 text step through it with decodeUtf8, which moves the position on even
 * when it fails, so their loops end. They differ in strictness: utf8ToCp437 writes '?' for what it
 * cannot map, while cp437FromUtf8File gives up the whole conversion.
 */
#include "platform/machine/cp437.h"

#include <string_view>

#include <algorithm>
#include <array>
#include <utility>

namespace orv {

namespace {

// Glyphs of the codes 0..31 and 128..255; 32..127 are ASCII except 127.
// Code 0 shows as a blank: the screen has no glyph for it.
constexpr std::array<char32_t, 32> kLow = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

constexpr std::array<char32_t, 128> kHigh = {
    // 0x80
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    // 0x90
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    // 0xA0
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 0xB0
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // 0xD0
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 0xE0
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    // 0xF0
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

// Non-ASCII glyphs sorted by code point, for the reverse lookup.
using Reverse = std::array<std::pair<char32_t, uint8_t>, 31 + 1 + 128>;

// Built on the first call and shared afterwards. The array has exactly 160 places, 31 low codes,
// code 127 and 128 high codes, and the steps below fill them all.
const Reverse& reverseTable() {
  static const Reverse table = [] {
    Reverse t{};
    size_t n = 0;
    // Starts at 1 because code 0 shows as a blank, and a blank must map back to 32.
    for (int c = 1; c < 32; ++c) t[n++] = {kLow[static_cast<size_t>(c)], static_cast<uint8_t>(c)};
    t[n++] = {U'\u2302', 127};
    for (int c = 128; c < 256; ++c)
      t[n++] = {kHigh[static_cast<size_t>(c - 128)], static_cast<uint8_t>(c)};
    // The binary search in unicodeToCp437 depends on this order.
    std::sort(t.begin(), t.end());
    return t;
  }();
  return table;
}

bool isContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace

char32_t cp437ToUnicode(uint8_t code) {
  if (code < 32) return kLow[code];
  if (code < 127) return code;
  if (code == 127) return U'\u2302';
  return kHigh[code - 128u];
}

std::optional<uint8_t> unicodeToCp437(char32_t ch) {
  if (ch >= 32 && ch <= 126) return static_cast<uint8_t>(ch);
  // This also catches 0x7F: code 127 is reached only through its glyph U+2302.
  if (ch < 0x80) return std::nullopt;  // control characters have no glyph
  const Reverse& t = reverseTable();
  // Pairing ch with 0, the smallest code, makes the search land on the entry for ch itself and not
  // behind it.
  auto it = std::lower_bound(t.begin(), t.end(), std::pair<char32_t, uint8_t>{ch, 0});
  if (it == t.end() || it->first != ch) return std::nullopt;
  return it->second;
}

std::string encodeUtf8(char32_t ch) {
  std::string out;
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    // U+00FC, for example, becomes 0xC3 0xBC: the upper bits give 0xC0 | 0x03, the lower six 0x80
    // | 0x3C.
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x110000) {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out = "\xEF\xBF\xBD";  // U+FFFD for values outside Unicode
  }
  return out;
}

int utf8SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF5) return 4;
  return 0;
}

std::optional<char32_t> decodeUtf8(const std::string& utf8, size_t& pos) {
  if (pos >= utf8.size()) return std::nullopt;
  const auto lead = static_cast<uint8_t>(utf8[pos]);
  const int len = utf8SequenceLength(lead);
  // The length check comes before any following byte is read, so a sequence cut off at the end of
  // the string is never read past it.
  if (len == 0 || pos + static_cast<size_t>(len) > utf8.size()) {
    ++pos;
    return std::nullopt;
  }
  if (len == 1) {
    ++pos;
    return lead;
  }
  // The shift leaves only the payload bits of the lead byte: the mask is 0x1F for two bytes, 0x0F
  // for three and 0x07 for four.
  char32_t ch = lead & (0x7Fu >> len);
  for (int i = 1; i < len; ++i) {
    const auto b = static_cast<uint8_t>(utf8[pos + static_cast<size_t>(i)]);
    if (!isContinuation(b)) {
      // Skipping only the lead keeps the byte that broke the sequence: in 0xC3 'A' the first call
      // fails and the next one returns 'A'.
      ++pos;
      return std::nullopt;
    }
    ch = (ch << 6) | (b & 0x3Fu);
  }
  // Overlong forms, surrogates and values beyond U+10FFFF are not characters.
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // The bytes 0xE0 0x80 0x80 are well formed one by one but decode to 0, below the three-byte
  // minimum of 0x800, and are refused here.
  if (ch < kMin[len] || (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) {
    ++pos;
    return std::nullopt;
  }
  pos += static_cast<size_t>(len);
  return ch;
}

std::string cp437ToUtf8(const std::string& cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    const auto code = static_cast<uint8_t>(c);
    // These four carry the layout of the text; cp437ToUnicode would turn a line feed into the
    // symbol U+25D9.
    if (code == '\t' || code == '\n' || code == '\f' || code == '\r')
      out += c;
    else
      out += encodeUtf8(cp437ToUnicode(code));
  }
  return out;
}

std::string utf8ToCp437(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    const std::optional<char32_t> ch = decodeUtf8(utf8, pos);
    // ASCII must bypass unicodeToCp437, which has no code for control characters and would turn
    // each line end into '?'.
    if (ch && *ch < 0x80) {
      out += static_cast<char>(*ch);
      continue;
    }
    // Malformed input and characters without a code end up the same. As decodeUtf8 moves on one
    // byte per failure, a broken sequence can give several '?'.
    const std::optional<uint8_t> code = ch ? unicodeToCp437(*ch) : std::nullopt;
    out += code ? static_cast<char>(*code) : '?';
  }
  return out;
}

std::optional<std::string> cp437FromUtf8File(const std::string& bytes) {
  const std::string_view bom = "\xEF\xBB\xBF";
  // compare shortens its range at the end of the string, so input of fewer than three bytes just
  // does not match.
  const size_t start = bytes.compare(0, bom.size(), bom) == 0 ? bom.size() : 0;
  std::string out;
  out.reserve(bytes.size());
  // A byte order mark alone counts as proof of UTF-8, even when only ASCII follows it.
  bool beyondAscii = start > 0;
  size_t pos = start;
  while (pos < bytes.size()) {
    const std::optional<char32_t> ch = decodeUtf8(bytes, pos);
    // A single malformed sequence rejects the input as a whole, and the text converted so far is
    // dropped.
    if (!ch) return std::nullopt;
    if (*ch < 0x80) {
      out += static_cast<char>(*ch);
      continue;
    }
    const std::optional<uint8_t> code = unicodeToCp437(*ch);
    if (!code) return std::nullopt;
    out += static_cast<char>(*code);
    beyondAscii = true;
  }
  // Pure ASCII reads the same in both encodings, so there is nothing to convert and the caller
  // keeps its bytes.
  if (!beyondAscii) return std::nullopt;
  return out;
}

uint8_t foldCp437(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
  // Accented letters have no fixed distance to their capitals in this code page (0x81 to 0x9A, but
  // 0x84 to 0x8E), so the pairs are listed singly. Codes not listed come back unchanged.
  switch (c) {
    case 0x81: return 0x9A;  // ü
    case 0x84: return 0x8E;  // ä
    case 0x94: return 0x99;  // ö
    case 0x82: return 0x90;  // é
    case 0x86: return 0x8F;  // å
    case 0x87: return 0x80;  // ç
    case 0x91: return 0x92;  // æ
    case 0xA4: return 0xA5;  // ñ
    default: return c;
  }
}

}  // namespace orv

/*
 * Translates between characters and the one-byte codes of a document through a 256-entry table and
 * a reverse index. While unicode_ is false, lookups follow fixed CP437. Otherwise codeFor asks
 * findCode first, takes an unclaimed code from freeCode if that fails, and lets claim update
 * table, index and placeholder flag together. Only useCp437 and useUnicode undo claims, so codes
 * already in the text keep their meaning. Case changes and the conversions of incoming text also
 * go through codeFor and can use up codes.
 */
#include "core/char_set.h"

#include "platform/machine/cp437.h"
#include "platform/machine/unicode_text.h"

namespace orv {
namespace {

// Codes 128..255 of CP437 whose characters a German text holds: they keep
// their codes to the last.
bool germanCode(uint8_t c) {
  switch (c) {
    case 0x81: case 0x84: case 0x8E: case 0x94: case 0x99: case 0x9A:  // ü ä Ä ö Ö Ü
    case 0xE1: case 0xE6: case 0xF8: case 0xFD: case 0xF1: case 0xFA:  // ß µ ° ² ± ·
    case 0x82: case 0x85: case 0x8A: case 0x87: case 0xAE: case 0xAF:  // é à è ç « »
      return true;
    default: return false;
  }
}

// The order in which codes are given to characters that need one.
constexpr std::array<uint8_t, 2> kRanges[] = {{0xE0, 0xFF}, {0xB0, 0xDF}, {0x9B, 0x9F}, {0xA6, 0xAD}, {0x80, 0xFF}};
// The gaps are the codes fixedCode reserves: NUL, 0x09 to 0x0D, 0x1A and 0x1B.
constexpr std::array<uint8_t, 2> kControlRanges[] = {{0x01, 0x08}, {0x0E, 0x19}, {0x1C, 0x1F}, {0x7F, 0x7F}};


}  // namespace

void CharSet::useCp437() {
  unicode_ = false;
  taken_ = 0;
  for (int c = 0; c < 256; ++c) {
    char_[static_cast<size_t>(c)] = cp437ToUnicode(static_cast<uint8_t>(c));
    claimed_[static_cast<size_t>(c)] = true;
    kept_[static_cast<size_t>(c)].clear();
  }
  char_[0] = 0;
  index_.clear();
  placeholder_.fill(false);
}

void CharSet::useUnicode() {
  useCp437();
  // Has to follow useCp437, which clears the flag, and precede the settle calls, which mark
  // nothing while it is false.
  unicode_ = true;
  for (int c = 0; c < 256; ++c) {
    const auto i = static_cast<size_t>(c);
    // Control codes stand for themselves in a UTF-8 text, but for § and ¶,
    // which keep the codes German text has for them in a DOS document.
    if ((c < 0x20 && c != 0x14 && c != 0x15) || c == 0x7F) char_[i] = static_cast<char32_t>(c);
    claimed_[i] = CharSet::fixedCode(static_cast<uint8_t>(c));
    if (!(c >= 0x20 && c < 0x7F)) index_[char_[i]] = static_cast<uint8_t>(c);
  }
  for (int c = 0; c < 256; ++c) settle(static_cast<uint8_t>(c));
}

char32_t CharSet::charOf(uint8_t code) const {
  if (!kept_[code].empty()) return kPlaceholder;
  return char_[code];
}

bool CharSet::isPlaceholder(uint8_t code) const { return placeholder_[code]; }

void CharSet::settle(uint8_t code) {
  // Reads kept_ and char_, so both must be current before the call. The tab is exempt from the
  // width test.
  placeholder_[code] = unicode_ && (!kept_[code].empty() || (code != 0x09 && cellWidth(char_[code]) != 1));
}

std::optional<uint8_t> CharSet::findCode(char32_t ch) const {
  if (!unicode_) {
    if (ch == 0) return uint8_t{0};
    const std::optional<uint8_t> c = unicodeToCp437(ch);
    if (c && cp437ToUnicode(*c) == ch) return c;
    if (ch < 0x20 || ch == 0x7F) return static_cast<uint8_t>(ch);
    return std::nullopt;
  }
  if (ch >= 0x20 && ch < 0x7F) return static_cast<uint8_t>(ch);
  const auto it = index_.find(ch);
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

std::optional<uint8_t> CharSet::freeCode() const {
  // German codes are passed over at first: if nothing here is claimed yet, two new characters get
  // 0xE0 and 0xE2, because 0xE1 is ß. The next loop gives up the German codes too.
  for (const auto& r : kRanges)
    for (int c = r[0]; c <= r[1]; ++c)
      if (!claimed_[static_cast<size_t>(c)] && !germanCode(static_cast<uint8_t>(c))) return static_cast<uint8_t>(c);
  for (int c = 0x80; c <= 0xFF; ++c)
    if (!claimed_[static_cast<size_t>(c)]) return static_cast<uint8_t>(c);
  for (const auto& r : kControlRanges)
    for (int c = r[0]; c <= r[1]; ++c)
      if (!claimed_[static_cast<size_t>(c)]) return static_cast<uint8_t>(c);
  return std::nullopt;
}

uint8_t CharSet::claim(uint8_t code, char32_t ch) {
  if (char_[code] != ch || !claimed_[code]) ++taken_;
  // Must run before char_ changes. The displaced character loses its entry, so if it turns up
  // later it is given another code; an entry that points to a different code stays.
  const auto old = index_.find(char_[code]);
  if (old != index_.end() && old->second == code) index_.erase(old);
  char_[code] = ch;
  settle(code);
  if (ch != kPlaceholder) index_[ch] = code;
  claimed_[code] = true;
  return code;
}

std::optional<uint8_t> CharSet::codeFor(char32_t ch) {
  if (!unicode_) return findCode(ch);
  // The range test guards the cast: U+0141 cut to a byte would be 0x41 and pass for "A".
  if (ch < 0x7F && CharSet::fixedCode(static_cast<uint8_t>(ch))) return static_cast<uint8_t>(ch);
  if (const std::optional<uint8_t> c = findCode(ch)) {
    // First use of a character at its CP437 place reserves that code, or freeCode could hand it to
    // another character.
    if (!claimed_[*c]) claim(*c, ch);
    return c;
  }
  const std::optional<uint8_t> c = freeCode();
  if (!c) return std::nullopt;
  kept_[*c].clear();
  return claim(*c, ch);
}

std::optional<uint8_t> CharSet::codeForKept(std::string_view bytes) {
  // Codes without kept bytes hold an empty string, so empty input would match one of them below.
  if (!unicode_ || bytes.empty()) return std::nullopt;
  for (int c = 0; c < 256; ++c)
    if (kept_[static_cast<size_t>(c)] == bytes) return static_cast<uint8_t>(c);
  const std::optional<uint8_t> c = freeCode();
  if (!c) return std::nullopt;
  claim(*c, kPlaceholder);
  kept_[*c] = std::string(bytes);
  // claim settled the code before its bytes were stored, so the flag is worked out again.
  settle(*c);
  return c;
}

uint8_t CharSet::toUpper(uint8_t code) {
  if (!unicode_ || !kept_[code].empty()) return code;
  const char32_t ch = char_[code];
  const char32_t up = upperCase(ch);
  if (up == ch) return code;
  // May claim a code for the capital and so raise taken_.
  return codeFor(up).value_or(code);
}

uint8_t CharSet::toLower(uint8_t code) {
  if (!unicode_ || !kept_[code].empty()) return code;
  const char32_t ch = char_[code];
  const char32_t low = lowerCase(ch);
  if (low == ch) return code;
  return codeFor(low).value_or(code);
}

bool CharSet::isLetterCode(uint8_t code) const {
  if (!kept_[code].empty()) return false;
  return isLetter(char_[code]);
}

std::optional<uint8_t> CharSet::cp437Of(uint8_t code) const {
  if (!unicode_) return code;
  if (!kept_[code].empty()) return std::nullopt;
  const char32_t ch = char_[code];
  // Control codes stand for themselves, as in a DOS document.
  if (ch < 0x20 || ch == 0x7F) return static_cast<uint8_t>(ch);
  const std::optional<uint8_t> c = unicodeToCp437(ch);
  if (c && cp437ToUnicode(*c) == ch) return c;
  return std::nullopt;
}

void CharSet::appendBytes(std::string& out, uint8_t code) const {
  if (!unicode_) {
    out.push_back(static_cast<char>(code));
    return;
  }
  // Comes first because char_ holds only kPlaceholder here, and writing that would lose the
  // original bytes.
  if (!kept_[code].empty()) {
    out.append(kept_[code]);
    return;
  }
  // A control code stands for itself, also where it took another code.
  if (char_[code] < 0x80) {
    out.push_back(static_cast<char>(char_[code]));
    return;
  }
  out.append(encodeUtf8(char_[code]));
}

std::string CharSet::fromCp437(std::string_view cp437) {
  if (!unicode_) return std::string(cp437);
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x80) {
      out.push_back(c);
      continue;
    }
    // The byte cannot be copied: if 0xE0 was given to another character, α needs a different code.
    out.push_back(static_cast<char>(codeFor(cp437ToUnicode(b)).value_or('?')));
  }
  return out;
}

std::string CharSet::fromUtf8(std::string_view utf8, int* missing) {
  std::string out;
  out.reserve(utf8.size());
  const std::string bytes(utf8);
  size_t pos = 0;
  while (pos < bytes.size()) {
    // Nothing else moves pos, so the loop relies on decodeUtf8 to advance it, even over a bad
    // byte.
    const std::optional<char32_t> ch = decodeUtf8(bytes, pos);
    const std::optional<uint8_t> code = ch && *ch != kPlaceholder ? codeFor(*ch) : std::nullopt;
    // Adds to the caller's count without resetting it; a U+FFFD in the input counts too.
    if (!code && missing != nullptr) ++*missing;
    out.push_back(static_cast<char>(code.value_or('?')));
  }
  return out;
}

}  // namespace orv

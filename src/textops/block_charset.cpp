/*
 * Converts German letters between code page 437 and ANSI. The plain forms swap bytes by the table
 * and leave others alone; the CharSet forms turn kept single bytes into real characters and back.
 */
#include "textops/block_charset.h"

#include <optional>
#include <utility>

#include "platform/machine/cp437.h"

namespace orv {

namespace {

// Code page 437, ANSI: ä ö ü Ä Ö Ü ß.
constexpr std::pair<unsigned char, unsigned char> kLetters[] = {
    {0x84, 0xE4}, {0x94, 0xF6}, {0x81, 0xFC}, {0x8E, 0xC4}, {0x99, 0xD6}, {0x9A, 0xDC}, {0xE1, 0xDF}};

}  // namespace

std::string ansiToDos(std::string text) {
  for (char& c : text) {
    for (const auto& [dos, ansi] : kLetters) {
      if (static_cast<unsigned char>(c) == ansi) {
        c = static_cast<char>(dos);
        break;
      }
    }
  }
  return text;
}

std::string dosToAnsi(std::string text) {
  for (char& c : text) {
    for (const auto& [dos, ansi] : kLetters) {
      if (static_cast<unsigned char>(c) == dos) {
        c = static_cast<char>(ansi);
        break;
      }
    }
  }
  return text;
}

std::string ansiToDos(CharSet& cs, std::string codes) {
  std::string bytes;
  for (char& c : codes) {
    const auto code = static_cast<uint8_t>(c);
    // Real characters are already right; only a code that stands for one raw byte can be an ANSI
    // letter. A kept 0xE4 finds 0x84 in the table and becomes the code of ä.
    if (!cs.isPlaceholder(code)) continue;
    bytes.clear();
    cs.appendBytes(bytes, code);
    if (bytes.size() != 1) continue;
    for (const auto& [dos, ansi] : kLetters) {
      if (static_cast<unsigned char>(bytes[0]) != ansi) continue;
      if (const std::optional<uint8_t> letter = cs.codeFor(cp437ToUnicode(dos))) c = static_cast<char>(*letter);
      break;
    }
  }
  return codes;
}

// The way back: the character ä becomes a code that keeps the single byte 0xE4. A letter stays as
// it is when no such code can be had.
std::string dosToAnsi(CharSet& cs, std::string codes) {
  for (char& c : codes) {
    const char32_t ch = cs.charOf(static_cast<uint8_t>(c));
    for (const auto& [dos, ansi] : kLetters) {
      if (ch != cp437ToUnicode(dos)) continue;
      if (const std::optional<uint8_t> kept = cs.codeForKept(std::string(1, static_cast<char>(ansi))))
        c = static_cast<char>(*kept);
      break;
    }
  }
  return codes;
}

}  // namespace orv

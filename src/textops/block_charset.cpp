/*
 * Swaps letters between the two code pages by searching one table of pairs from either side; other
 * bytes pass unchanged and the length stays.
 */
#include "textops/block_charset.h"

#include <utility>

namespace orv {

namespace {

// Code page 437, ANSI: ä ö ü Ä Ö Ü ß.
constexpr std::pair<unsigned char, unsigned char> kLetters[] = {
    {0x84, 0xE4}, {0x94, 0xF6}, {0x81, 0xFC}, {0x8E, 0xC4}, {0x99, 0xD6}, {0x9A, 0xDC}, {0xE1, 0xDF}};

}  // namespace

std::string ansiToDos(std::string text) {
  for (char& c : text) {
    for (const auto& [dos, ansi] : kLetters) {
      // A signed char holding 0xE4 would compare as negative; unsigned, it matches and becomes
      // 0x84.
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

}  // namespace orv

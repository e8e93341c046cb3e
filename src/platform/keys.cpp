/*
 * Turns key codes into the names shown for configured keys, and maps capital letters to scan codes
 * and back. Both letter lookups walk the same packed table. keyName picks a name by the range the
 * scan code falls in and asks scanCodeLetter last; renderKeyName prints that name or stores it in
 * place of the code.
 */
#include "platform/keys.h"

#include <cstring>

#include "platform/screen.h"

namespace orv {

namespace {

constexpr int kLetterTableSize = 26 * 3;  // letter and two digits each

}  // namespace

int letterScanCode(char letter) {
  for (int i = 0; i < kLetterTableSize; i += 3) {
    if (kLetterTable[i] == letter)
      return (kLetterTable[i + 1] - '0') * 10 + (kLetterTable[i + 2] - '0');
  }
  return 0;
}

char scanCodeLetter(int scan) {
  // Table entries hold exactly two digits, so no other scan code can match.
  if (scan < 10 || scan > 99) return 0;
  const char tens = static_cast<char>('0' + scan / 10);
  const char ones = static_cast<char>('0' + scan % 10);
  for (int i = 0; i < kLetterTableSize; i += 3) {
    if (kLetterTable[i + 1] == tens && kLetterTable[i + 2] == ones) return kLetterTable[i];
  }
  return 0;
}

std::string keyName(const KeyCode& key, int column) {
  const bool wide = column == 66;
  if (key.size() == 1) {
    const int c = static_cast<unsigned char>(key[0]);
    if (c < 1 || c > 26) return "";
    const std::string letter(1, static_cast<char>(c + 64));
    return wide ? "Strg-" + letter : " ^" + letter;
  }
  if (!isExtended(key)) return "";
  const int scan = scanCode(key);
  if (scan >= 59 && scan <= 68) {
    // The long form is padded to six characters: " F1" gets three blanks in front, " F10" two.
    const std::string shortName = " F" + std::to_string(scan - 58);
    return wide ? std::string(6 - shortName.size(), ' ') + shortName : shortName;
  }
  if (scan >= 84 && scan <= 93) {
    const std::string n = std::to_string(scan - 83);
    return wide ? "Shift-F" + n : "SF" + n;
  }
  if (scan >= 94 && scan <= 103) {
    const std::string n = std::to_string(scan - 93);
    return wide ? "Strg-F" + n : "^F" + n;
  }
  if (scan >= 104 && scan <= 113) {
    const std::string n = std::to_string(scan - 103);
    return wide ? "Alt-F" + n : "AF" + n;
  }
  if (scan >= 120 && scan <= 129) {
    // The digit 0 comes last: scan 120 gives 1, 128 gives 9 and 129 gives 0.
    const std::string digit(1, static_cast<char>('0' + (scan - 119) % 10));
    return wide ? "  Alt-" + digit : " A" + digit;
  }
  if (char letter = scanCodeLetter(scan)) {
    const std::string l(1, letter);
    return wide ? "  Alt-" + l : " A" + l;
  }
  return "";
}

void renderKeyName(Screen& screen, KeyCode& key, int row, int column) {
  const std::string name = keyName(key, column);
  if (row != 0) {
    screen.printAt(row, column, name);
    return;
  }
  // From here on key holds display text instead of a code; a key without a name becomes empty.
  const size_t first = name.find_first_not_of(' ');
  key = first == std::string::npos ? std::string() : name.substr(first);
}

}  // namespace orv

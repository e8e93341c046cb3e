/*
 * Converts key codes to other forms: letters to scan codes and back, keys to the short names shown
 * on the screen, and characters to the longer codes a terminal's input uses. Both letter searches
 * walk the same table, and keyName builds on them for the Alt keys. Throughout, 0 or an empty
 * string means that there is no match.
 */
#include "platform/machine/keys.h"

#include <cstring>

#include "platform/machine/cp437.h"
#include "platform/machine/screen.h"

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

// Codes outside 10 to 99 cannot match the two digits of an entry.
char scanCodeLetter(int scan) {
  if (scan < 10 || scan > 99) return 0;
  const char tens = static_cast<char>('0' + scan / 10);
  const char ones = static_cast<char>('0' + scan % 10);
  for (int i = 0; i < kLetterTableSize; i += 3) {
    if (kLetterTable[i + 1] == tens && kLetterTable[i + 2] == ones) return kLetterTable[i];
  }
  return 0;
}

// Column 66 selects the wide form: code 25 gives "Strg-Y" there and " ^Y" elsewhere.
std::string keyName(const KeyCode& key, int column) {
  const bool wide = column == 66;
  if (key.size() == 1) {
    const int c = static_cast<unsigned char>(key[0]);
    if (c < 1 || c > 26) return "";
    const std::string letter(1, static_cast<char>(c + 64));
    return wide ? "Strg-" + letter : " ^" + letter;
  }
  if (!isExtended(key)) return "";
  const int code = scanCode(key);
  // Each run of ten keys by its position in the run, 1..10.
  auto inRun = [code](int first) { return code >= first && code < first + 10 ? code - first + 1 : 0; };
  if (int n = inRun(scan::kF1)) {
    const std::string shortName = " F" + std::to_string(n);
    // Pads to six places, so F1 and F10 end in the same column.
    return wide ? std::string(6 - shortName.size(), ' ') + shortName : shortName;
  }
  if (int n = inRun(scan::kShiftF1)) return (wide ? "Shift-F" : "SF") + std::to_string(n);
  if (int n = inRun(scan::kCtrlF1)) return (wide ? "Strg-F" : "^F") + std::to_string(n);
  if (int n = inRun(scan::kAltF1)) return (wide ? "Alt-F" : "AF") + std::to_string(n);
  if (int n = inRun(scan::kAlt1)) {
    // The tenth key of the run is Alt-0, hence n % 10.
    const std::string digit(1, static_cast<char>('0' + n % 10));
    return wide ? "  Alt-" + digit : " A" + digit;
  }
  if (char letter = scanCodeLetter(code)) {
    const std::string l(1, letter);
    return wide ? "  Alt-" + l : " A" + l;
  }
  return "";
}

// With row 0 nothing is printed; key is overwritten with the name without its leading blanks, or
// emptied when it has none.
void renderKeyName(Screen& screen, KeyCode& key, int row, int column) {
  const std::string name = keyName(key, column);
  if (row != 0) {
    screen.printAt(row, column, name);
    return;
  }
  const size_t first = name.find_first_not_of(' ');
  key = first == std::string::npos ? std::string() : name.substr(first);
}

KeyCode unicodeKey(char32_t ch) {
  KeyCode k{'\0', '\xFE'};
  return k + encodeUtf8(ch);
}

// Needs exactly one character behind the two marker bytes.
char32_t unicodeOfKey(const KeyCode& k) {
  if (k.size() < 3 || k[0] != '\0' || k[1] != '\xFE') return 0;
  size_t pos = 2;
  const std::string utf8 = k;
  const std::optional<char32_t> ch = decodeUtf8(utf8, pos);
  return ch && pos == k.size() ? *ch : 0;
}

// The key of ä becomes the single byte 0x84; € has no CP437 code and stays as it is.
KeyCode cp437KeyOf(const KeyCode& k) {
  const char32_t ch = unicodeOfKey(k);
  if (ch == 0) return k;
  const std::optional<uint8_t> code = unicodeToCp437(ch);
  return code ? KeyCode(1, static_cast<char>(*code)) : k;
}

}  // namespace orv

// The key vocabulary: key codes, the letter table and the names shown for
// configured keys.
#pragma once
#include <string>

namespace orv {

using KeyCode = std::string;  // one character, or NUL + scan code

class Screen;

// The letter table: each capital letter with the scan code of its key.
inline constexpr const char* kLetterTable =
    "A30B48C46D32E18F33G34H35I23J36K37L38M50N49O24P25Q16R19S31T20U22V47W17X45Y21Z44";
inline constexpr const char* kFunctionKeyNames = "F1F2F3F4F5F6F7F8F9F10";

inline KeyCode extendedKey(int scan) { return KeyCode{'\0', static_cast<char>(scan)}; }
inline bool isExtended(const KeyCode& k) { return k.size() == 2 && k[0] == '\0'; }
inline int scanCode(const KeyCode& k) { return isExtended(k) ? static_cast<unsigned char>(k[1]) : -1; }

// Scan code for a capital letter (0 when not a letter).
int letterScanCode(char letter);
// Letter for a scan code of the letter table (0 when none).
char scanCodeLetter(int scan);

// Name of a key: short, or long when column is 66.
std::string keyName(const KeyCode& key, int column);
// With row != 0 writes the name at (row, column) in the current colours;
// with row 0 replaces key by the name without leading blanks.
void renderKeyName(Screen& screen, KeyCode& key, int row, int column);

}  // namespace orv

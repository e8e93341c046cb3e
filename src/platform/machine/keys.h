// The key vocabulary: key codes, the named keys and scan codes, the letter
// table and the names shown for configured keys. Every folder spells keys
// with these names, so a key reads the same wherever it is handled.
#pragma once
#include <string>

namespace orv {

using KeyCode = std::string;  // one character, or NUL + scan code

class Screen;

// The letter table: each capital letter with the scan code of its key.
inline constexpr const char* kLetterTable =
    "A30B48C46D32E18F33G34H35I23J36K37L38M50N49O24P25Q16R19S31T20U22V47W17X45Y21Z44";
inline constexpr const char* kFunctionKeyNames = "F1F2F3F4F5F6F7F8F9F10";

// Scan codes of the extended keys. Runs of ten (F1..F10 with each
// modifier, Alt+1..Alt+0) are named by their first key.
namespace scan {
constexpr int kAltBackspace = 14;
constexpr int kShiftTab = 15;
constexpr int kAltEnter = 28;
constexpr int kF1 = 59;  // .. F10 68
constexpr int kHome = 71;
constexpr int kUp = 72;
constexpr int kPageUp = 73;
constexpr int kLeft = 75;
constexpr int kRight = 77;
constexpr int kEnd = 79;
constexpr int kDown = 80;
constexpr int kPageDown = 81;
constexpr int kInsert = 82;
constexpr int kDelete = 83;
constexpr int kShiftF1 = 84;  // .. 93
constexpr int kCtrlF1 = 94;   // .. 103
constexpr int kAltF1 = 104;   // .. 113
constexpr int kCtrlLeft = 115;
constexpr int kCtrlRight = 116;
constexpr int kCtrlEnd = 117;
constexpr int kCtrlPageDown = 118;
constexpr int kCtrlHome = 119;
constexpr int kAlt1 = 120;  // Alt+1 .. Alt+9, then Alt+0 at 129
constexpr int kAltMinus = 130;
constexpr int kAltEquals = 131;
constexpr int kCtrlPageUp = 132;
constexpr int kF11 = 133;  // F11, F12; Shift 135, Ctrl 137, Alt 139
constexpr int kShiftF11 = 135;
constexpr int kCtrlF11 = 137;
constexpr int kAltF11 = 139;
constexpr int kCtrlUp = 141;
constexpr int kCtrlDown = 145;
constexpr int kCtrlInsert = 146;
constexpr int kCtrlDelete = 147;
constexpr int kAltInsert = 162;
constexpr int kAltTab = 165;
}  // namespace scan

// The keyboard traps a key can belong to (KeyEvent::hotKey).
namespace trap {
constexpr int kShiftDown = 15;
constexpr int kShiftUp = 16;
constexpr int kCtrlAltL = 17;  // then R, Z, B, A: 18..21
constexpr int kCtrlAltR = 18;
constexpr int kCtrlAltZ = 19;
constexpr int kCtrlAltB = 20;
constexpr int kCtrlAltA = 21;
}  // namespace trap

inline KeyCode extendedKey(int scan) { return KeyCode{'\0', static_cast<char>(scan)}; }
inline bool isExtended(const KeyCode& k) { return k.size() == 2 && k[0] == '\0'; }
// A typed character that has no CP437 code (€, „, –): NUL, 0xFE, then its
// UTF-8 form. A UTF-8 document takes it in; everything else refuses it as
// it refuses any key it does not know.
KeyCode unicodeKey(char32_t ch);
// The character of such a key; 0 for any other key.
char32_t unicodeOfKey(const KeyCode& k);
// Such a key for a character that has a CP437 code after all (§ and ¶,
// whose codes are Ctrl+U and Ctrl+T as keys) as that code, the key the
// editor knew for it before; every other key as it is.
KeyCode cp437KeyOf(const KeyCode& k);
inline int scanCode(const KeyCode& k) { return isExtended(k) ? static_cast<unsigned char>(k[1]) : -1; }

// The keys the dialogs and the main loop name.
namespace keys {
inline const KeyCode kBackspace(1, '\x08');
inline const KeyCode kTab(1, '\x09');
inline const KeyCode kEnter(1, '\x0D');
inline const KeyCode kEsc(1, '\x1B');
inline const KeyCode kShiftTab = extendedKey(scan::kShiftTab);
inline const KeyCode kF1 = extendedKey(scan::kF1);
inline const KeyCode kHome = extendedKey(scan::kHome);
inline const KeyCode kUp = extendedKey(scan::kUp);
inline const KeyCode kPageUp = extendedKey(scan::kPageUp);
inline const KeyCode kLeft = extendedKey(scan::kLeft);
inline const KeyCode kRight = extendedKey(scan::kRight);
inline const KeyCode kEnd = extendedKey(scan::kEnd);
inline const KeyCode kDown = extendedKey(scan::kDown);
inline const KeyCode kPageDown = extendedKey(scan::kPageDown);
inline const KeyCode kInsert = extendedKey(scan::kInsert);
inline const KeyCode kDelete = extendedKey(scan::kDelete);
inline const KeyCode kAltBackspace = extendedKey(scan::kAltBackspace);
inline const KeyCode kAltInsert = extendedKey(scan::kAltInsert);
}  // namespace keys

// Scan code of Alt with digit 0..9.
inline int altDigitScan(int digit) { return digit == 0 ? scan::kAlt1 + 9 : scan::kAlt1 + digit - 1; }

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

/*
 * Pins down how key codes are written and shown: the letter to scan code table, the parser that
 * turns a key line into a code, and the names displayed for a code. Expected codes are built with
 * two small helpers, then compared with what the functions under test return. The parser yields a
 * key and an error flag that vary independently, so both are checked for each line. Display names
 * depend on the screen column and go either onto a Screen or, with row 0, back into the key
 * argument.
 */
#include <gtest/gtest.h>

#include "config/key_codes.h"
#include "platform/machine/screen.h"

namespace orv {
namespace {

KeyCode ext(int scan) { return extendedKey(scan); }
// Control codes count from 1, so 'A' gives 1, 'Y' gives 25 and 'Z' gives 26. The letter must be an
// upper case one for this to hold.
KeyCode ctrl(char letter) { return KeyCode(1, static_cast<char>(letter - 'A' + 1)); }

// Readable form of a key code for failure messages.
std::string show(const std::optional<KeyCode>& k) {
  // A missing key and a key of length zero must stay distinguishable: the first shows as "(none)",
  // the second as an empty string.
  if (!k) return "(none)";
  std::string out;
  // The cast keeps codes above 127 positive where char is signed, so "\x8E" shows as <142>. Zero
  // bytes become visible as <0>, which plain output of the string would not give.
  for (char c : *k) out += "<" + std::to_string(static_cast<unsigned char>(c)) + ">";
  return out;
}

TEST(KeyLetterTable, BothDirectionsAgreeForEveryLetter) {
  // Scan codes from A to Z, two digits and a blank each. The fixed width of three is what makes
  // the offset below work: 'C' starts at 2 * 3 = 6 and reads "46". A code with one or three digits
  // would shift the entries behind it.
  const char* scans = "30 48 46 32 18 33 34 35 23 36 37 38 50 49 24 25 16 19 31 20 22 47 17 45 21 44";
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    // atoi stops at the blank, so only the one entry is read although the string runs on.
    const int expected = std::atoi(scans + (letter - 'A') * 3);
    EXPECT_EQ(letterScanCode(letter), expected) << letter;
    EXPECT_EQ(scanCodeLetter(expected), letter) << expected;
  }
}

TEST(KeyLetterTable, OtherCharactersAndCodesHaveNoEntry) {
  // Zero is the answer for "no entry". Lower case letters are not folded to upper case here, so
  // 'a' has none although 'A' is 30.
  for (char c : {'a', 'z', '0', '3', ' ', '\0', '\x8E'}) EXPECT_EQ(letterScanCode(c), 0) << int(c);
  // Digit pairs that stand across table entries ("0B", "8C" ...) are no codes.
  for (int scan : {0, 3, 5, 15, 59, 71, 84, 99, 100, 129, 304, -1, 4, 81})
    EXPECT_EQ(scanCodeLetter(scan), 0) << scan;
}

TEST(KeySyntax, EveryFormInTableOrder) {
  // The function keys run in blocks of ten, with n as the key's number: plain 58 + n, Shift 83 +
  // n, Strg 93 + n, Alt 103 + n. So "F10" is 68, "Shift+F10" 93, "Strg+F10" 103 and "Alt+F10" 113.
  // A name ends at a blank or at the end of the line, and what follows is a label that does not
  // affect the key.
  struct Case {
    const char* line;
    KeyCode key;
  } cases[] = {
      {"Strg+A Anfang", ctrl('A')},
      {"Strg+Y Zeile l\x94schen", ctrl('Y')},
      {"Strg+Z", ctrl('Z')},  // the end of the line ends the name
      {"Strg+Pos1 Fensteranfang", ext(119)},
      {"Strg+Ende x", ext(117)},
      {"Strg+Bild_hoch x", ext(132)},
      {"Strg+Bild_runter x", ext(118)},
      {"Strg+Cursor_links x", ext(115)},
      {"Strg+Cursor_rechts x", ext(116)},
      {"Strg+F1 x", ext(94)},
      {"Strg+F10 x", ext(103)},
      {"Shift+F1 x", ext(84)},
      {"Shift+F2", ext(85)},
      {"Shift+F10 x", ext(93)},
      {"- - -  B Blockanfang", "B"},
      {"- - -  / Zeichensatz", "/"},
      {"- - -  \x8E", "\x8E"},
      {"Alt+A ASCII", ext(30)},
      {"Alt+Q x", ext(16)},
      {"Alt+Y x", ext(21)},
      {"Alt+Z x", ext(44)},
      {"Alt+X", ext(45)},
      {"Alt+F Formatmen\x81", ext(33)},  // a letter, not an F-key name
      {"Alt+F1 x", ext(104)},
      {"Alt+F10 x", ext(113)},
      {"F1 Hilfe", ext(59)},
      {"F9 Taschenrechner", ext(67)},
      {"F10 Neues Dokument", ext(68)},
      {"F2", ext(60)},
      {"Pos1 Zeilenanfang", ext(71)},
      {"Ende Zeilenende", ext(79)},
      {"Bild_hoch x", ext(73)},
      {"Bild_runter x", ext(81)},
      {"Pos1", ext(71)},
  };
  for (const Case& c : cases) {
    const KeySyntaxResult r = parseKeyEntry(c.line);
    // Both sides pass through show, so a missing key compares as "(none)" and a failure prints
    // readable numbers instead of raw control bytes.
    EXPECT_EQ(show(r.key), show(c.key)) << c.line;
    EXPECT_FALSE(r.error) << c.line;
  }
}

// Matching is exact: upper and lower case count, a leading blank spoils the line, and the name
// must be followed by a blank or the end. Thus "F1x", "F01 x" and " F1 x" fail although "F1 x" is
// a key. Names valid under one prefix need not be valid under another, as "Shift+Pos1 x" and the
// bare "Cursor_links x" show.
TEST(KeySyntax, RejectedLines) {
  const char* lines[] = {
      "Strg+a klein",       "Strg+y",           "Strg+\x9A Umlaut",  "Strg+AB zwei",
      "Strg+Pos2 x",        "Strg+F11 x",       "Strg+F0 x",         "Strg+1F2 x",
      "Shift+F x",          "Strg+F1F2 x",      "Strg+ F1 x",        "Strg+",
      "Shift+A x",          "Shift+F11 x",      "Shift+Pos1 x",      "Alt+z x",
      "Alt+\x8E x",         "Alt+F11 x",        "Alt+1 x",           "Alt+Pos1 x",
      "F11 x",              "F0 x",             "F x",               "F1x",
      "F01 x",              "F 1 x",            "Hilfe",             "",
      "ctrl+A x",           "strg+A x",         "STRG+A x",          " F1 x",
      "- - -",              "- - - ",           "-- - B",            "Cursor_links x",
  };
  for (const char* line : lines) {
    const KeySyntaxResult r = parseKeyEntry(line);
    // A rejected line must carry both signs, no key and the error flag; code that looks at either
    // one then sees the failure.
    EXPECT_FALSE(r.key) << "'" << line << "' gave " << show(r.key);
    EXPECT_TRUE(r.error) << "'" << line << "'";
  }
}

// A "+" followed by a blank is an error on any line, but the forms are still
// matched, so such a line may assign its key.
TEST(KeySyntax, PlusFollowedByBlank) {
  struct Case {
    const char* line;
    std::optional<KeyCode> key;
  } cases[] = {
      {"- - -  + Plus", KeyCode("+")},
      {"F3 Laden + Speichern", ext(61)},
      {"Pos1 + Shift", ext(71)},
      {"Strg+ A", std::nullopt},
      {"Alt+ X Ende", std::nullopt},
      {"+ x", std::nullopt},
  };
  for (const Case& c : cases) {
    const KeySyntaxResult r = parseKeyEntry(c.line);
    EXPECT_EQ(show(r.key), show(c.key)) << c.line;
    // The error is expected even in the rows that do yield a key, so a caller cannot take a
    // present key to mean that the line was correct.
    EXPECT_TRUE(r.error) << c.line;
  }
  // Only the first "+" counts.
  const KeySyntaxResult later = parseKeyEntry("Strg+K Block + Men\x81");
  // The first "+" is followed by K, which settles the check; the later "+ " belongs to the label
  // and raises no error.
  EXPECT_EQ(show(later.key), show(ctrl('K')));
  EXPECT_FALSE(later.error);
}

// Codes without a name give an empty string in both forms, whether they are known keys such as
// Pos1, plain characters, the empty key or a string too long for a plain key. The Alt digits run
// from 120 for 1 to 128 for 9, with 0 last at 129.
TEST(KeyNames, ShortAndLongNames) {
  struct Case {
    KeyCode key;
    const char* shortName;
    const char* longName;
  } cases[] = {
      {ctrl('A'), " ^A", "Strg-A"},
      {ctrl('Q'), " ^Q", "Strg-Q"},
      {ctrl('Z'), " ^Z", "Strg-Z"},
      {ext(59), " F1", "    F1"},
      {ext(68), " F10", "   F10"},
      {ext(84), "SF1", "Shift-F1"},
      {ext(93), "SF10", "Shift-F10"},
      {ext(94), "^F1", "Strg-F1"},
      {ext(103), "^F10", "Strg-F10"},
      {ext(104), "AF1", "Alt-F1"},
      {ext(113), "AF10", "Alt-F10"},
      {ext(120), " A1", "  Alt-1"},
      {ext(128), " A9", "  Alt-9"},
      {ext(129), " A0", "  Alt-0"},
      {ext(30), " AA", "  Alt-A"},
      {ext(45), " AX", "  Alt-X"},
      {ext(44), " AZ", "  Alt-Z"},
      {ext(16), " AQ", "  Alt-Q"},
      // Keys without a name: the key line shows only the label.
      {ext(71), "", ""},
      {ext(79), "", ""},
      {ext(73), "", ""},
      {ext(81), "", ""},
      {ext(115), "", ""},
      {ext(116), "", ""},
      {ext(119), "", ""},
      {ext(132), "", ""},
      {ext(15), "", ""},
      {ext(72), "", ""},
      {ext(58), "", ""},
      {ext(69), "", ""},
      {ext(114), "", ""},
      {ext(130), "", ""},
      {"B", "", ""},
      {"/", "", ""},
      {"\x1B", "", ""},
      {"\x1C", "", ""},
      {KeyCode(1, '\0'), "", ""},
      {"", "", ""},
      {"AB", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keyName(c.key, 1), c.shortName) << show(c.key);
    // The form switches between columns 65 and 66, so both sides of the boundary are tested.
    EXPECT_EQ(keyName(c.key, 65), c.shortName) << show(c.key);
    EXPECT_EQ(keyName(c.key, 66), c.longName) << show(c.key);
  }
}

TEST(KeyNames, RenderedOnScreenInCurrentColours) {
  Screen sc;
  sc.color(14, 3);
  // The key is passed as a named variable because renderKeyName can write to it. With a real row
  // it must come back unchanged, which the comparison after each call checks.
  KeyCode help = ext(59);
  renderKeyName(sc, help, 24, 1);
  EXPECT_EQ(help, ext(59));
  KeyCode exitKey = ext(45);
  renderKeyName(sc, exitKey, 25, 66);
  EXPECT_EQ(exitKey, ext(45));
  KeyCode home = ext(71);
  renderKeyName(sc, home, 24, 13);
  EXPECT_EQ(home, ext(71));

  const std::string row24 = sc.rowText(24), row25 = sc.rowText(25);
  // Columns count from 1 but the row string from 0, so column 1 is index 0 and column 66 is index
  // 65. Cells not written hold '\0', and including one behind the name proves that no padding
  // follows it.
  EXPECT_EQ(row24.substr(0, 4), std::string(" F1") + '\0');
  EXPECT_EQ(row24.substr(12, 3), std::string(3, '\0'));  // nothing written for Pos1
  EXPECT_EQ(row25.substr(65, 8), std::string("  Alt-X") + '\0');
  for (int col = 1; col <= 3; ++col) EXPECT_EQ(sc.attrAt(24, col), makeAttr(14, 3)) << col;
  for (int col = 66; col <= 72; ++col) EXPECT_EQ(sc.attrAt(25, col), makeAttr(14, 3)) << col;
  // The cell right behind " F1" keeps attribute 0, so colour is applied only as far as the text
  // reaches.
  EXPECT_EQ(sc.attrAt(24, 4), 0);
}

TEST(KeyNames, RowZeroReturnsTheNameWithoutLeadingBlanks) {
  struct Case {
    KeyCode key;
    int column;
    const char* name;
  } cases[] = {
      {ctrl('Y'), 1, "^Y"},     {ext(86), 1, "SF3"},    {ext(59), 1, "F1"},
      {ext(59), 66, "F1"},      {ext(68), 66, "F10"},   {ext(45), 66, "Alt-X"},
      {ctrl('Y'), 66, "Strg-Y"}, {ext(129), 1, "A0"},   {ext(71), 1, ""},
      {"B", 1, ""},
  };
  for (const Case& c : cases) {
    // A new screen for each case, so a cell written by an earlier one cannot affect the check of
    // row 1.
    Screen sc;
    KeyCode k = c.key;
    renderKeyName(sc, k, 0, c.column);
    // With row 0 the name replaces the key code in the argument: F1 at column 66 goes in as scan
    // code 59 and comes back as "F1", not "    F1". A key without a name comes back empty, so the
    // code is lost unless the caller keeps a copy, as c.key does here.
    EXPECT_EQ(k, c.name) << show(c.key) << " column " << c.column;
    EXPECT_EQ(sc.rowText(1), std::string(80, '\0'));
  }
}

}  // namespace
}  // namespace orv

// Settings read from ORVELLED.CFG: command keys, colours, print defaults,
// options and the external programs. Initial values are empty / 0 / off; an
// entry that is missing or rejected without fallback keeps them.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/keys.h"

namespace orv {

struct ColourSet {
  int colorBackground = 0;        // 56
  int colorText = 0;              // 57
  int colorFrame = 0;             // 58
  int colorKeyName = 0;           // 59
  int colorKeyLabel = 0;          // 60
  int colorIndicatorFg = 0;       // 61
  int colorIndicatorBg = 0;       // 62
  int colorStatus = 0;            // 63
  int colorBlockFg = 0;           // 64
  int colorBlockBg = 0;           // 65
  int colorDialogBg = 0;          // 66
  int colorDialogFg = 0;          // 67
  int colorDialogInput = 0;       // 68
  int colorListFrame = 0;         // 69
  int colorHotKey = 0;            // 70
  int colorMessageBg = 0;         // 71
  int colorMessageFg = 0;         // 72
  int colorAccessoryTitleFg = 0;  // 73
  int colorAccessoryTitleBg = 0;  // 74
  int colorAccessoryText = 0;     // 75
  int colorCalendarMark = 0;      // 76
  int colorListText = 0;          // 77
  int colorListBg = 0;            // 78
  int colorTableBodyFg = 0;       // copy of 59
  int colorTableBodyBg = 0;       // copy of 58
  // Misspelt words in the text window ("RECHTSCHREIBFARBE:" after the
  // entry block); a background of -1 is the text's own.
  int colorSpellingFg = 12;
  int colorSpellingBg = -1;
};

// The fixed set that replaces the configured colours in monochrome mode.
ColourSet monochromeColours();

struct EditorConfig {
  // Entries 1..55, in file order.
  KeyCode keyDeleteLine, keyInsertLine, keyDeleteWord, keySearchNext, keyDosShell,
      keyBlockPrefix, keyBlockBegin, keyBlockEnd, keyBlockUnmark, keyBlockCopy,
      keyBlockMove, keyBlockDelete, keyBlockAsciiAnsi, keyBlockUpper, keyBlockLower,
      keyBlockInfo, keyBlockSave, keyBlockPrint, keyBlockLoad, keyBlockSort,
      keyBlockFormat, keySearchPrefix, keySearch, keyReplace, keyDeleteToLineEnd,
      keyBlockMenu, keyFormatMenu, keyInfoScreen, keyCalendar, keyPreview, keyTabs,
      keyAsciiTable, keyExit, keyHelp, keySave, keyLoad, keyPrint, keyGraphics,
      keyMargins, keyBlockMark, keyStatusLine, keyCalculator, keyNewDoc, keySaveAs,
      keyTableImport, keyLineStart, keyLineEnd, keyPageUp, keyPageDown, keyWordRight,
      keyWordLeft, keyWindowTop, keyWindowBottom, keyDocStart, keyDocEnd;

  ColourSet colours;  // entries 56..78 and the two copies

  // Entries 79..84.
  std::string printerPort;
  int paperType = 0;
  int linesPerPage = 0;
  int topMargin = 0;
  int leftMargin = 0;
  int rightMargin = 0;  // file value - 1

  // Entries 85..95.
  int screenSaverMinutes = 0;
  int cursorShapeMode = 0;
  int bellDistance = 0;  // -1 = no bell
  int bellFrequency = 0;
  std::string helpFileBase;
  std::string defaultExtension;
  // The J/N entries 91..93 (any letter but J reads as N).
  bool makeBackup = false;             // keep the old file as a backup copy
  bool keepMarginOnPlainSave = false;  // without a layout line, the margin is written as blanks
  bool rewrapOnMarginChange = true;    // on until entry 93 says otherwise
  int fileListSortColumn = 0;
  bool exitToProgramDir = false;

  // Entries 96..115: "directory&file", index 1..9 then 0 = Alt+1..Alt+9, Alt+0.
  std::array<std::string, 10> programEntries;
  // Ruler positions of the tab stops a new document starts with, from the
  // line "TABULATOREN:" after the entry block (none without it).
  std::vector<int> tabStopColumns;
  // "SCHUTZ: AES" after the entry block: a text saved with a password is
  // sealed with AES-256-GCM instead of the line cipher.
  bool strongProtection = false;
  // "RECHTSCHREIBUNG:" after the entry block: the dictionary of the marks
  // ("de_DE", "de_AT", "de_CH"; empty for AUS). Without the line the
  // locale's German, else de_DE.
  std::optional<std::string> spellLanguage;
  // "RECHTSCHREIBTASTE:" and "VORSCHLAGTASTE:": the keys that switch the
  // marks and open the suggestions for a marked word.
  KeyCode keySpellMarks = extendedKey(letterScanCode('R')), keySpellSuggest = extendedKey(letterScanCode('W'));
  // "SILBENTRENNUNG: J" after the entry block: words are hyphenated in
  // the word wrap from the start (off without it).
  bool hyphenation = false;
};

// Pointer to the key setting of entry 1..55 (nullptr outside that range).
KeyCode EditorConfig::*keyEntry(int entry);
// Pointer to the colour of entry 56..78 (nullptr outside that range).
int ColourSet::*colourEntry(int entry);

}  // namespace orv

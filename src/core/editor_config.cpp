/*
 * Supplies the fixed monochrome colours and maps an entry number of the configuration to the field
 * that holds it. Both lookups return a pointer to member, not an address, so a caller applies it
 * to whichever EditorConfig or ColourSet it has at hand, after testing for nullptr. Together they
 * cover entries 1..78 without a gap or an overlap.
 */
#include "core/editor_config.h"

namespace orv {

ColourSet monochromeColours() {
  ColourSet c;
  c.colorBackground = 7;
  c.colorText = 0;
  c.colorFrame = 0;
  c.colorKeyName = 15;
  c.colorKeyLabel = 7;
  c.colorIndicatorFg = 0;
  c.colorIndicatorBg = 7;
  c.colorStatus = 0;
  c.colorBlockFg = 7;
  c.colorBlockBg = 0;
  c.colorDialogBg = 0;
  c.colorDialogFg = 7;
  c.colorDialogInput = 7;
  c.colorListFrame = 0;
  c.colorHotKey = 15;
  c.colorMessageBg = 0;
  c.colorMessageFg = 15;
  c.colorAccessoryTitleFg = 15;
  c.colorAccessoryTitleBg = 0;
  c.colorAccessoryText = 0;
  c.colorCalendarMark = 0;
  c.colorListText = 0;
  c.colorListBg = 7;
  // Set on their own here, not copied from entries 59 and 58, which are 15 and 0 in this set.
  c.colorTableBodyFg = 0;
  c.colorTableBodyBg = 7;
  // Underlined on a monochrome screen, against the text in reverse.
  c.colorSpellingFg = 1;
  // Replaces the default -1, which would take the text's own background, 7 here.
  c.colorSpellingBg = 0;
  return c;
}

KeyCode EditorConfig::*keyEntry(int entry) {
  using C = EditorConfig;
  // The order is the file's: a name left out shifts all later entries, and the short list still
  // compiles, ending in a null pointer.
  static KeyCode C::*const table[55] = {
      &C::keyDeleteLine, &C::keyInsertLine, &C::keyDeleteWord, &C::keySearchNext,
      &C::keyDosShell, &C::keyBlockPrefix, &C::keyBlockBegin, &C::keyBlockEnd,
      &C::keyBlockUnmark, &C::keyBlockCopy, &C::keyBlockMove, &C::keyBlockDelete,
      &C::keyBlockAsciiAnsi, &C::keyBlockUpper, &C::keyBlockLower, &C::keyBlockInfo,
      &C::keyBlockSave, &C::keyBlockPrint, &C::keyBlockLoad, &C::keyBlockSort,
      &C::keyBlockFormat, &C::keySearchPrefix, &C::keySearch, &C::keyReplace,
      &C::keyDeleteToLineEnd, &C::keyBlockMenu, &C::keyFormatMenu, &C::keyInfoScreen,
      &C::keyCalendar, &C::keyPreview, &C::keyTabs, &C::keyAsciiTable, &C::keyExit,
      &C::keyHelp, &C::keySave, &C::keyLoad, &C::keyPrint, &C::keyGraphics,
      &C::keyMargins, &C::keyBlockMark, &C::keyStatusLine, &C::keyCalculator,
      &C::keyNewDoc, &C::keySaveAs, &C::keyTableImport, &C::keyLineStart,
      &C::keyLineEnd, &C::keyPageUp, &C::keyPageDown, &C::keyWordRight,
      &C::keyWordLeft, &C::keyWindowTop, &C::keyWindowBottom, &C::keyDocStart,
      &C::keyDocEnd};
  return entry >= 1 && entry <= 55 ? table[entry - 1] : nullptr;
}

int ColourSet::*colourEntry(int entry) {
  using S = ColourSet;
  static int S::*const table[23] = {
      &S::colorBackground, &S::colorText, &S::colorFrame, &S::colorKeyName,
      &S::colorKeyLabel, &S::colorIndicatorFg, &S::colorIndicatorBg, &S::colorStatus,
      &S::colorBlockFg, &S::colorBlockBg, &S::colorDialogBg, &S::colorDialogFg,
      &S::colorDialogInput, &S::colorListFrame, &S::colorHotKey, &S::colorMessageBg,
      &S::colorMessageFg, &S::colorAccessoryTitleFg, &S::colorAccessoryTitleBg,
      &S::colorAccessoryText, &S::colorCalendarMark, &S::colorListText, &S::colorListBg};
  // Entry 64 gives index 8, colorBlockFg; the table body and spelling colours have no number here.
  return entry >= 56 && entry <= 78 ? table[entry - 56] : nullptr;
}

}  // namespace orv

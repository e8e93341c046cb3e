// Case conversion of code-page-437 text as the block commands and their
// key comparisons do it: a-z and the accented letters that have a capital
// in the code page. Everything else, ß included, stays.
#pragma once
#include <string>

#include "core/char_set.h"

namespace orv {

char upperCaseChar(char c);
char lowerCaseChar(char c);
std::string upperCaseText(std::string text);
std::string lowerCaseText(std::string text);
// The same for a UTF-8 document's codes, through their characters: every
// letter with a single other form in Unicode (Greek, Cyrillic, accented
// Latin) changes, ß stays; a form the text has no code for yet takes one.
std::string upperCaseText(CharSet& cs, std::string codes);
std::string lowerCaseText(CharSet& cs, std::string codes);

}  // namespace orv

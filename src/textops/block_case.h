// Case conversion of code-page-437 text as the block commands and their
// key comparisons do it: a-z and the accented letters that have a capital
// in the code page. Everything else, ß included, stays.
#pragma once
#include <string>

namespace orv {

char upperCaseChar(char c);
char lowerCaseChar(char c);
std::string upperCaseText(std::string text);
std::string lowerCaseText(std::string text);

}  // namespace orv

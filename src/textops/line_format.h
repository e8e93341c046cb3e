// The five line formats. They only move blanks and never carry a word to
// another line; each works on one line, stored without its left margin, for
// the width rm - lm of a pair of margins.
#pragma once
#include <string>

namespace orv {

// The letters of the format menu and of the paragraph keys.
enum class FormatKind : char {
  Left = 'L',
  Right = 'R',
  Centre = 'Z',
  Justify = 'B',
  Unjustify = 'A',
};

// The kind for an upper-case menu letter; false for any other key.
bool formatKindFromLetter(char letter, FormatKind& kind);

void alignLeft(std::string& line, int lm, int rm);
void alignRight(std::string& line, int lm, int rm);
void centerLine(std::string& line, int lm, int rm);
void justifyLine(std::string& line, int lm, int rm);
void unjustifyLine(std::string& line, int lm, int rm);
void formatLine(std::string& line, FormatKind kind, int lm, int rm);

}  // namespace orv

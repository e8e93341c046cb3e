// Small string routines whose exact edge behaviour callers rely on.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orv {

// Pads s with blanks to n characters, or shortens it to "..." and its last
// n - 3 characters (a string of exactly n characters is shortened too).
std::string fitText(const std::string& s, int n);
// Last occurrence of c in s at or before position p (1-based), or 0; p is
// moved to the result when found. An occurrence at p that is the first one
// is not found.
int lastIndexBefore(int& p, const std::string& s, char c);
int16_t bitField(std::string& b, int lo, int& hi);
int32_t binaryValue(const std::string& s);
// Binary digits (no leading zeros) of a 16-bit word.
std::string binaryDigits(uint16_t word);
// Upper case in code page 437: a-z and the umlauts.
std::string upperCp437(const std::string& s);
char upperCp437(char c);
// Trims blanks at both ends / at the end.
std::string trim(const std::string& s);
std::string trimRight(const std::string& s);
// The number as one blank followed by its decimal digits.
std::string numberText(long long n);
// Words of a line, split at blanks; empty words are dropped.
std::vector<std::string> splitAtBlanks(const std::string& line);

}  // namespace orv

/*
 * Pads, trims, splits and upper-cases text and turns binary digits into numbers and back. Each
 * byte is one position, as in code page 437, and only the blank counts as space. lastIndexBefore
 * and bitField also write to their arguments.
 */
#include "core/string_helpers.h"

namespace orv {

// A width below 4 counts as 4, so at least one character follows the dots. With n = 8, "ABCDEFGH"
// becomes "...DEFGH".
std::string fitText(const std::string& s, int n) {
  size_t width = n < 4 ? 4 : static_cast<size_t>(n);
  if (s.size() < width) return s + std::string(width - s.size(), ' ');
  return "..." + s.substr(s.size() - (width - 3));
}

int lastIndexBefore(int& p, const std::string& s, char c) {
  size_t first = s.find(c);
  if (first == std::string::npos) return 0;
  int f = static_cast<int>(first) + 1;
  if (f >= p) return 0;
  int q = p;
  // Positions beyond the end of s never match; the first occurrence lies
  // before p, so the loop ends there at the latest.
  while (q > static_cast<int>(s.size()) || s[static_cast<size_t>(q - 1)] != c) --q;
  p = q;
  return q;
}

int32_t binaryValue(const std::string& s) {
  int64_t v = 0;
  for (char d : s) v = v * 2 + (d - '0');
  return static_cast<int32_t>(v);
}

// Bit 0 is the rightmost digit: "1010" with lo 1 and hi 3 is padded to 16 digits and yields 101,
// or 5. The padding and a raised hi stay with the caller, even when 0 is returned.
int16_t bitField(std::string& b, int lo, int& hi) {
  if (b.size() < 16) b = std::string(16 - b.size(), '0') + b;
  if (lo > hi) hi = lo;
  if (lo < 0 || hi > 15) return 0;
  size_t start = static_cast<size_t>(16 - hi - 1);
  return static_cast<int16_t>(binaryValue(b.substr(start, static_cast<size_t>(hi - lo + 1))));
}

std::string binaryDigits(uint16_t word) {
  if (word == 0) return "0";
  std::string s;
  while (word) {
    s.insert(s.begin(), static_cast<char>('0' + (word & 1)));
    word = static_cast<uint16_t>(word >> 1);
  }
  return s;
}

char upperCp437(char c) {
  // Where char is signed the umlaut codes are negative, and no case below would match.
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  switch (u) {
    case 0x84: return static_cast<char>(0x8E);  // ä
    case 0x94: return static_cast<char>(0x99);  // ö
    case 0x81: return static_cast<char>(0x9A);  // ü
    default: return c;
  }
}

std::string upperCp437(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = upperCp437(c);
  return r;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

std::string trimRight(const std::string& s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

std::string numberText(long long n) { return " " + std::to_string(n); }

std::vector<std::string> splitAtBlanks(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const size_t from = i;
    while (i < line.size() && line[i] != ' ') ++i;
    // Trailing blanks leave i at from, so no empty word is added.
    if (i > from) words.push_back(line.substr(from, i - from));
  }
  return words;
}

}  // namespace orv

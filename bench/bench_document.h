// The large document the benchmarks load: CR LF (or LF) lines of random words,
// written line by line so that the generator leaves no big string behind in
// the peak memory of the process. The same seed gives the same file.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>

namespace bench {

struct DocumentShape {
  long lines = 1500000;
  size_t minLength = 14;   // characters of a line that is not empty
  size_t lengthSpread = 119;
  long emptyEvery = 10;    // every n-th line empty; 0 for none
  const char* lineEnd = "\r\n";  // "\n" for a host text file
  bool umlauts = false;            // every q written as a UTF-8 ä
};

// Writes the lines; returns the number of characters written (without the
// line ends).
inline long writeBenchDocument(std::ostream& out, const DocumentShape& shape = {}) {
  uint32_t r = 12345;
  auto next = [&] {
    r = r * 1103515245u + 12345u;
    return (r >> 8) & 0xFFFFFF;
  };
  long chars = 0;
  std::string line;
  for (long n = 0; n < shape.lines; ++n) {
    line.clear();
    if (shape.emptyEvery == 0 || n % shape.emptyEvery != shape.emptyEvery - 1) {
      const size_t len = shape.minLength + next() % shape.lengthSpread;
      while (line.size() < len) {
        if (!line.empty()) line += ' ';
        const size_t w = 2 + next() % 8;
        for (size_t i = 0; i < w; ++i) line += static_cast<char>('a' + next() % 26);
      }
      line.resize(len);
      if (line.back() == ' ') line.back() = 'x';
    }
    chars += static_cast<long>(line.size());
    if (shape.umlauts) {
      for (char c : line) {
        if (c == 'q') out << "\xC3\xA4";
        else out << c;
      }
      out << shape.lineEnd;
      continue;
    }
    out << line << shape.lineEnd;
  }
  return chars;
}

}  // namespace bench

#include "textops/line_format.h"

#include <vector>

namespace orv {

namespace {

bool isBlankOnly(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

std::string trimmed(const std::string& line) {
  const size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = text.find_first_not_of(' ', i);
    if (start == std::string::npos) break;
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    words.push_back(text.substr(start, end - start));
    i = end;
  }
  return words;
}

// Blanks in front of text of the given length so that it ends at the width;
// a line that already fills it gets none (a negative count would mean
// cutting into the text).
size_t padding(int width, size_t length, int divisor) {
  const long long room = static_cast<long long>(width) - static_cast<long long>(length);
  return room > 0 ? static_cast<size_t>(room / divisor) : 0;
}

}  // namespace

bool formatKindFromLetter(char letter, FormatKind& kind) {
  switch (letter) {
    case 'L': kind = FormatKind::Left; return true;
    case 'R': kind = FormatKind::Right; return true;
    case 'Z': kind = FormatKind::Centre; return true;
    case 'B': kind = FormatKind::Justify; return true;
    case 'A': kind = FormatKind::Unjustify; return true;
    default: return false;
  }
}

void alignLeft(std::string& line, int, int) {
  const size_t first = line.find_first_not_of(' ');
  line.erase(0, first == std::string::npos ? line.size() : first);
}

// A line of nothing but blanks becomes empty rather than a row of blanks,
// so that it still ends a paragraph.
void alignRight(std::string& line, int lm, int rm) {
  if (isBlankOnly(line)) {
    line.clear();
    return;
  }
  line.erase(line.find_last_not_of(' ') + 1);
  line.insert(0, padding(rm - lm, line.size(), 1), ' ');
}

void centerLine(std::string& line, int lm, int rm) {
  if (isBlankOnly(line)) {
    line.clear();
    return;
  }
  line = trimmed(line);
  line.insert(0, padding(rm - lm, line.size(), 2), ' ');
}

void justifyLine(std::string& line, int lm, int rm) {
  if (line.empty()) return;
  const std::string text = trimmed(line);
  if (text.find(' ') == std::string::npos) {
    centerLine(line, lm, rm);
    return;
  }
  const long long w = rm - lm;
  // Spreading a line wider than the width would need fewer blanks than it
  // has gaps: it stays as it is.
  if (static_cast<long long>(text.size()) > w) return;
  const std::vector<std::string> words = wordsOf(text);
  long long letters = 0;
  for (const std::string& word : words) letters += static_cast<long long>(word.size());
  const long long gaps = static_cast<long long>(words.size()) - 1;
  const long long blanks = w - letters;  // w - length + b
  const long long q = blanks / gaps, r = blanks % gaps;
  std::string out = words[0];
  for (size_t k = 1; k < words.size(); ++k) {
    out.append(static_cast<size_t>(q + (static_cast<long long>(k) <= r ? 1 : 0)), ' ');
    out += words[k];
  }
  line = std::move(out);
}

void unjustifyLine(std::string& line, int, int) {
  if (line.find(' ') == std::string::npos) return;
  std::string out;
  for (const std::string& word : wordsOf(line)) {
    if (!out.empty()) out += ' ';
    out += word;
  }
  line = std::move(out);
}

void formatLine(std::string& line, FormatKind kind, int lm, int rm) {
  switch (kind) {
    case FormatKind::Left: alignLeft(line, lm, rm); break;
    case FormatKind::Right: alignRight(line, lm, rm); break;
    case FormatKind::Centre: centerLine(line, lm, rm); break;
    case FormatKind::Justify: justifyLine(line, lm, rm); break;
    case FormatKind::Unjustify: unjustifyLine(line, lm, rm); break;
  }
}

}  // namespace orv

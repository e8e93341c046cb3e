#include "textops/block_sort.h"

#include <algorithm>
#include <string>
#include <vector>

namespace orv {

namespace {

unsigned char sortKey(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 32) : u;
}

}  // namespace

bool sortsBefore(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = sortKey(a[i]), y = sortKey(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

void sortBlockLines(EditorState& s) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(s.text.blockEnd() - s.text.blockStart() + 1));
  for (int32_t n = s.text.blockStart(); n <= s.text.blockEnd(); ++n) lines.push_back(s.text.line(n));
  // Stable, so that lines equal but for case stay as the user wrote them.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const std::string& a, const std::string& b) { return sortsBefore(a, b); });
  int32_t n = s.text.blockStart();
  for (std::string& line : lines) s.text.setLine(n++, std::move(line));
}

}  // namespace orv

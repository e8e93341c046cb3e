#include "textops/block_sort.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/cp437.h"

namespace orv {

namespace {

unsigned char sortKey(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 32) : u;
}

// Where a character of a UTF-8 document sorts.
uint32_t sortKey(char32_t ch) {
  if (ch < 0x80) return sortKey(static_cast<char>(ch));
  // Kept bytes come last of all.
  if (ch == CharSet::kPlaceholder) return 0x200000u;
  const std::optional<uint8_t> dos = unicodeToCp437(ch);
  if (dos && cp437ToUnicode(*dos) == ch) return *dos;
  return 0x100u + static_cast<uint32_t>(ch);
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

SortKeys sortKeys(const CharSet& cs) {
  SortKeys keys{};
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<uint8_t>(c);
    keys[static_cast<size_t>(c)] = cs.isUnicode() ? sortKey(cs.charOf(code)) : sortKey(static_cast<char>(code));
  }
  return keys;
}

bool sortsBefore(const SortKeys& keys, std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const uint32_t x = keys[static_cast<uint8_t>(a[i])], y = keys[static_cast<uint8_t>(b[i])];
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

void sortBlockLines(EditorState& s) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(s.text.blockEnd() - s.text.blockStart() + 1));
  for (int32_t n = s.text.blockStart(); n <= s.text.blockEnd(); ++n) lines.push_back(s.text.line(n));
  const SortKeys keys = sortKeys(s.text.charset());
  // Stable, so that lines equal but for case stay as the user wrote them.
  std::stable_sort(lines.begin(), lines.end(),
                   [&keys](const std::string& a, const std::string& b) { return sortsBefore(keys, a, b); });
  int32_t n = s.text.blockStart();
  for (std::string& line : lines) s.text.setLine(n++, std::move(line));
}

}  // namespace orv

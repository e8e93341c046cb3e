#include "textops/block_sort.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/cp437.h"
#include "ui/progress_box.h"

namespace orv {

namespace {

// Unsigned, so that codes from 128 up sort behind the ASCII letters instead of turning negative;
// 'a' (97) becomes 65.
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
  // Equal lines give false, as the sort requires of its comparison.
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
  const int32_t first = s.text.blockStart(), last = s.text.blockEnd();
  const int64_t count = last - first + 1;
  // Reading the lines, sorting them (about n log n comparisons) and writing
  // them back, counted as one piece of work.
  const int64_t comparisons = count * std::bit_width(static_cast<uint64_t>(count));
  const int64_t total = 2 * count + comparisons;
  int64_t done = 0;
  ProgressBox progress(s, "Der Block wird sortiert ...", false, 4096);
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(count));
  for (int32_t n = first; n <= last; ++n) {
    lines.push_back(s.text.line(n));
    progress.step(++done, total);
  }
  const SortKeys keys = sortKeys(s.text.charset());
  // Stable, so that lines equal but for case stay as the user wrote them.
  std::stable_sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
    progress.step(std::min(++done, count + comparisons), total);
    return sortsBefore(keys, a, b);
  });
  done = count + comparisons;
  int32_t n = first;
  for (std::string& line : lines) {
    s.text.setLine(n++, std::move(line));
    progress.step(++done, total);
  }
}

}  // namespace orv

#include "files/table_parse.h"

#include <algorithm>

#include "core/string_helpers.h"

namespace orv {

namespace {

// Fields separated by commas or line ends; a field in double quotes may
// hold commas, and an unclosed quote ends with its line. Empty lines give
// no field. Ctrl+Z ends the file.
class FieldReader {
 public:
  explicit FieldReader(const std::string& bytes) : b_(bytes.substr(0, bytes.find('\x1A'))) {}

  std::optional<std::string> next() {
    // Line ends that end nothing (empty lines, the end of a record's last
    // field) are passed over.
    while (!afterComma_ && i_ < b_.size() && (b_[i_] == '\r' || b_[i_] == '\n')) ++i_;
    if (i_ >= b_.size()) {
      if (!afterComma_) return std::nullopt;
      afterComma_ = false;
      return std::string();
    }
    std::string field;
    size_t j = i_;
    while (j < b_.size() && b_[j] == ' ') ++j;
    if (j < b_.size() && b_[j] == '"') {
      i_ = j + 1;
      while (i_ < b_.size() && b_[i_] != '"' && b_[i_] != '\r' && b_[i_] != '\n') field += b_[i_++];
      if (i_ < b_.size() && b_[i_] == '"') ++i_;
      // Anything between the closing quote and the separator is dropped.
      while (i_ < b_.size() && b_[i_] != ',' && b_[i_] != '\r' && b_[i_] != '\n') ++i_;
    } else {
      while (i_ < b_.size() && b_[i_] != ',' && b_[i_] != '\r' && b_[i_] != '\n') field += b_[i_++];
    }
    afterComma_ = i_ < b_.size() && b_[i_] == ',';
    if (afterComma_) ++i_;
    return field;
  }

 private:
  std::string b_;
  size_t i_ = 0;
  bool afterComma_ = false;
};

std::optional<int> numberOf(const std::string& field) {
  const std::string t = trim(field);
  if (t.empty() || t.size() > 6) return std::nullopt;
  int v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Codes that would break the line when the file is read again.
char safeCode(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u == 0 || u == 10 || u == 13 || u == 26 ? ' ' : c;
}

}  // namespace

// Widths are at most six digits, so this plus one of them still fits an int.
constexpr int kStartBeyondAnyLine = 1 << 24;

std::optional<std::vector<std::string>> parseTable(const std::string& bytes, int width) {
  FieldReader in(bytes);
  std::vector<int> starts;
  int start = 1;
  for (;;) {
    const std::optional<std::string> f = in.next();
    if (!f) return std::nullopt;
    const std::optional<int> w = numberOf(*f);
    if (!w) return std::nullopt;
    if (*w == 0) break;
    if (static_cast<int>(starts.size()) < kTableMaxColumns) starts.push_back(start);
    // A column that starts past any line width is never placed; holding the
    // start there keeps thousands of wide columns from overflowing it.
    start = std::min(start + *w, kStartBeyondAnyLine);
  }
  const size_t lineWidth = static_cast<size_t>(std::max(width, 0));
  std::vector<std::string> rows(kTableMaxRows, std::string(lineWidth, ' '));
  int highest = 0;
  for (;;) {
    const std::optional<std::string> rowField = in.next();
    if (!rowField) break;
    const std::optional<int> row = numberOf(*rowField);
    if (row && *row == 0) break;
    const std::optional<std::string> colField = in.next();
    const std::optional<std::string> text = in.next();
    if (!colField || !text) break;
    const std::optional<int> col = numberOf(*colField);
    if (!row || *row > kTableMaxRows || !col || *col < 1 || *col > static_cast<int>(starts.size())) continue;
    const size_t at = static_cast<size_t>(starts[static_cast<size_t>(*col - 1)] - 1);
    if (at >= lineWidth) continue;
    std::string& line = rows[static_cast<size_t>(*row - 1)];
    const size_t n = std::min(text->size(), lineWidth - at);
    for (size_t k = 0; k < n; ++k) line[at + k] = safeCode((*text)[k]);
    highest = std::max(highest, *row);
  }
  rows.resize(static_cast<size_t>(highest));
  for (std::string& r : rows) r = trimRight(r);
  return rows;
}

}  // namespace orv

// Reading a table exported by the spreadsheet program ZIFFRANO: the column
// widths, then records of row, column and cell text. The whole file is read
// before the text is touched.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace orv {

constexpr int kTableMaxRows = 100;
constexpr int kTableMaxColumns = 25;

// The table's rows as text lines of at most width characters, trailing
// blanks removed; as many rows as the highest row accepted. Nothing when the
// file is not such a table (a width list that is not numbers ended by 0).
// Records with a row outside 1..100, a column without a start position or
// a bad number are skipped, as are cells that start beyond the line.
std::optional<std::vector<std::string>> parseTable(const std::string& bytes, int width);

}  // namespace orv

#include "textops/junctions.h"

#include <string>
#include <vector>

#include "platform/machine/cp437.h"

namespace orv {

namespace {

// One row: the standing characters it covers and what the new character
// makes of each.
struct JunctionRow {
  std::string newChars;  // the new characters the row applies to
  std::string standing;
  std::string results;   // one per new character, in the same order
};

// Written as the characters themselves; converted once.
std::vector<JunctionRow> buildTable(const std::vector<std::vector<const char*>>& rows) {
  std::vector<JunctionRow> table;
  for (const auto& r : rows) table.push_back({utf8ToCp437(r[0]), utf8ToCp437(r[1]), utf8ToCp437(r[2])});
  return table;
}

// A straight line over another line: for each standing group, the two
// straight lines of one direction it joins with.
const std::vector<JunctionRow>& straightTable() {
  static const std::vector<JunctionRow> table = buildTable({
      {"─═", "│┼├┤╞╡╪", "┼╪"},
      {"│║", "─┼┬┴╥╨╫", "┼╫"},
      {"─═", "┌┐┬╒╤╕", "┬╤"},
      {"─═", "└┘┴╘╧╛", "┴╧"},
      {"─═", "║╫╟╢╠╣╬", "╫╬"},
      {"─═", "╔╦╗╓╥╖", "╥╦"},
      {"─═", "╚╩╝╙╨╜", "╨╩"},
      {"│║", "┌├└╓╟╙", "├╟"},
      {"│║", "┐┤┘╖╢╜", "┤╢"},
      {"│║", "═╬╦╩╤╧╪", "╪╬"},
      {"│║", "╔╠╚╒╞╘", "╞╠"},
      {"│║", "╗╣╝╕╡╛", "╡╣"},
  });
  return table;
}

// A corner over a straight line: the results for │ ║ ─ ═ standing.
const std::vector<JunctionRow>& cornerTable() {
  static const std::vector<JunctionRow> table = buildTable({
      {"┌", "│║─═", "├╟┬╤"}, {"└", "│║─═", "├╟┴╧"}, {"┐", "│║─═", "┤╢┬╤"},
      {"┘", "│║─═", "┤╢┴╧"}, {"╔", "│║─═", "╞╠╥╦"}, {"╚", "│║─═", "╞╠╨╩"},
      {"╗", "│║─═", "╡╣╥╦"}, {"╝", "│║─═", "╡╣╨╩"}, {"╓", "│║─═", "├╟╥╦"},
      {"╙", "│║─═", "├╟╨╩"}, {"╖", "│║─═", "┤╢╥╦"}, {"╜", "│║─═", "┤╢╨╩"},
      {"╒", "│║─═", "╞╠┬╤"}, {"╘", "│║─═", "╞╠┴╧"}, {"╕", "│║─═", "╡╣┬╤"},
      {"╛", "│║─═", "╡╣┴╧"},
  });
  return table;
}

}  // namespace

uint8_t mergeJunction(uint8_t newChar, uint8_t standing) {
  const char n = static_cast<char>(newChar), st = static_cast<char>(standing);
  for (const JunctionRow& row : straightTable()) {
    const size_t which = row.newChars.find(n);
    if (which == std::string::npos || row.standing.find(st) == std::string::npos) continue;
    return static_cast<uint8_t>(row.results[which]);
  }
  for (const JunctionRow& row : cornerTable()) {
    if (row.newChars[0] != n) continue;
    const size_t which = row.standing.find(st);
    if (which != std::string::npos) return static_cast<uint8_t>(row.results[which]);
  }
  return newChar;
}

}  // namespace orv

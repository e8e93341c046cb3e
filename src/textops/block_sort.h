// Sorting the lines of the block.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "core/char_set.h"
#include "core/editor_state.h"

namespace orv {

// Byte order of code page 437 with a-z read as A-Z; a line that is the
// start of another comes first.
bool sortsBefore(std::string_view a, std::string_view b);
// What each code of a text sorts as. A UTF-8 document's characters sort as
// the same text does in a DOS document: one with a CP437 form as its code
// there (umlauts and ß behind Z), the others behind all of those in the
// order of their Unicode numbers.
using SortKeys = std::array<uint32_t, 256>;
SortKeys sortKeys(const CharSet& cs);
bool sortsBefore(const SortKeys& keys, std::string_view a, std::string_view b);
// Sorts lines blockStart..blockEnd in place; equal lines keep their order.
void sortBlockLines(EditorState& s);

}  // namespace orv

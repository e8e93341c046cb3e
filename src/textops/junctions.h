// Joining a line character with the box character already in its cell.
#pragma once
#include <cstdint>

namespace orv {

// The character to write when newChar is drawn over standing: the junction
// of the two, or newChar itself when they do not join (blanks, fill
// characters, anything that is no line).
uint8_t mergeJunction(uint8_t newChar, uint8_t standing);

}  // namespace orv

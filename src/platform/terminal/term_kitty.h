// The kitty graphics protocol: a PNG picture placed over the 80 x 25 cells
// below the text, and taken away again. Pure.
#pragma once
#include <string>

namespace orv::term {

// Transmits and places the picture (one image, replaced by the next) at
// the cursor, scaled to cols x rows cells; the cursor does not move.
std::string kittyImage(const std::string& png, int cols, int rows);
std::string kittyDelete();

}  // namespace orv::term

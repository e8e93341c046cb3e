// Sixel graphics: a picture of colour numbers as one DCS sequence. Pure.
#pragma once
#include <string>

#include "platform/terminal/term_picture.h"

namespace orv::term {

// The whole image at the cursor, square pixels, every colour register set
// from the palette.
std::string sixelImage(const IndexedImage& image);

}  // namespace orv::term

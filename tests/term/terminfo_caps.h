// The painter's controls as a terminal's terminfo entry gives them.
#pragma once
#include <optional>

#include "platform/terminal/term_paint.h"

namespace orvtest {

// nullopt where the entry is not installed.
std::optional<orv::term::PaintCaps> terminfoCaps(const char* name, orv::term::ColourMode mode);

}  // namespace orvtest

// Click zones of dialogs that are still being built, looked up by their
// screen context while no dialog scope has installed zones of its own. Each
// entry leaves this table for its dialog's own file when that dialog is
// built (with a DialogScope and its zones beside its drawing).
#pragma once
#include <string>

#include "core/click_zone.h"

namespace orv {

// The zones of context, or nullptr when it has none here.
const ClickZones* pendingZones(const std::string& context);

}  // namespace orv

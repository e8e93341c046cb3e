// The key syntax of the configuration file.
#pragma once
#include <optional>
#include <string>

#include "platform/machine/keys.h"

namespace orv {

struct KeySyntaxResult {
  std::optional<KeyCode> key;  // the key the line names, if any
  bool error = false;          // the configuration error box is due
};
// Parses one key entry line of the configuration file.
KeySyntaxResult parseKeyEntry(const std::string& line);

}  // namespace orv

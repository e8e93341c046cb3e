// The settings of the shipped configuration file, built in: the editor
// falls back on them when its configuration cannot be found or has no
// entry block, so that it still has keys, colours and a way out.
#pragma once
#include <string>
#include <vector>

namespace orv {

// The entry lines after "ANFANG:", up to and including "ENDE:".
const std::vector<std::string>& shippedConfigEntries();

}  // namespace orv

// What every headless benchmark starts the editor with: the shipped
// configuration beside the document, drive D: on the scratch directory, a
// memory budget the large document fits in, the document on the command line.
#pragma once
#include <filesystem>

#include "platform/machine/machine.h"

namespace bench {

// Copies the shipped configuration into dir.
inline void copyShippedConfig(const std::filesystem::path& dir) {
  std::filesystem::copy_file(std::filesystem::path(__FILE__).parent_path().parent_path() / "data/ORVELLED.CFG",
                             dir / "ORVELLED.CFG");
}

inline orv::MachineSetup documentSetup(const std::filesystem::path& dir, const std::filesystem::path& file) {
  orv::MachineSetup setup;
  setup.environment["ORVELLED_DRIVES"] = "D=" + dir.string();
  setup.environment["ORVELLED_MEM"] = "1G";
  setup.hostCwd = dir.string();
  setup.commandTail = file.string();
  return setup;
}

}  // namespace bench

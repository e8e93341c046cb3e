// A fresh directory for a benchmark's files, made by mkdtemp: never a name
// that another user of the same /tmp could have taken or laid a link under.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace bench {

inline std::filesystem::path makeScratchDirectory(const std::string& tag,
                                                  const std::filesystem::path& where = std::filesystem::temp_directory_path()) {
  std::string name = (where / ("orv-" + tag + "-XXXXXX")).string();
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp " + name);
  return name;
}

}  // namespace bench

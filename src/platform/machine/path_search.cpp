#include "platform/machine/path_search.h"

#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

std::string fromCurrentDir(const std::string& path, const std::string& currentDir) {
  if (!path.empty() && path[0] == '/') return path;
  const std::string base = currentDir.empty() ? std::string(".") : currentDir;
  return path.empty() ? base : base + "/" + path;
}

}  // namespace

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> findOnSearchPath(const std::string& name, const std::string& searchPath,
                                            const std::string& currentDir) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) {
    const std::string path = fromCurrentDir(name, currentDir);
    if (isExecutableFile(path)) return path;
    return std::nullopt;
  }
  size_t from = 0;
  for (;;) {
    const size_t colon = searchPath.find(':', from);
    const std::string entry = searchPath.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
    const std::string candidate = fromCurrentDir(entry, currentDir) + "/" + name;
    if (isExecutableFile(candidate)) return candidate;
    if (colon == std::string::npos) return std::nullopt;
    from = colon + 1;
  }
}

}  // namespace orv

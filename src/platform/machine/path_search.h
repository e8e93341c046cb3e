// Finding a program through a search path the way execvp does, for every
// place that starts one: the printer commands and the batch runner.
#pragma once
#include <optional>
#include <string>

namespace orv {

// What a search path is when PATH is not set at all.
inline constexpr const char* kSearchPathWhenUnset = "/bin:/usr/bin";

// An existing regular file that may be executed.
bool isExecutableFile(const std::string& path);

// The program for name: a name with a "/" is taken as the path it is;
// otherwise the colon-separated entries of searchPath in turn, an empty
// entry (leading, trailing or doubled colon) meaning the current directory,
// and the first executable regular file of exactly that name wins (case
// counts). Relative entries and paths are taken from currentDir, the
// directory the program will run in. nullopt when there is none.
std::optional<std::string> findOnSearchPath(const std::string& name, const std::string& searchPath,
                                            const std::string& currentDir = ".");

}  // namespace orv

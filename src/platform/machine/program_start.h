// Starting host programs directly, never through a shell: what the batch
// runner of the launcher needs. The arguments reach the program exactly as
// given, so "a;b" or "$(x)" are plain text to it.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace orv {

// The executable for name: first in hostDir, a DOS directory, where the
// name matches in any case (an exact-case match wins); then on searchPath
// by findOnSearchPath, from hostDir, where case counts. A name with "/" is
// taken as a path. nullopt when there is none.
std::optional<std::string> findProgram(const std::string& name, const std::string& hostDir,
                                       const std::string& searchPath);

struct ProgramResult {
  bool started = false;  // false: the program could not be executed
  int status = 0;        // its exit status (128 + signal when killed)
};
// Runs the program with the arguments (argv[0] is its name) in the host
// directory workDir (unchanged when empty) and waits for it. The caller's SIGINT and SIGQUIT are ignored meanwhile, as a shell
// does, so Ctrl+C ends only the program.
ProgramResult runProgram(const std::string& path, const std::vector<std::string>& args,
                         const std::string& workDir = "");

// Waits for one key on the terminal and reads all of it, so that nothing
// of it is left for the next program (a byte on a non-terminal input; the
// end of the input counts as a key).
void waitForAnyKey();
// Clears the terminal when the output is one.
void clearTerminal();

}  // namespace orv

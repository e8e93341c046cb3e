// The batch runner of the start script oe: after the editor ends it carries
// out the batch file the program launcher left in the program directory and
// starts the editor again, until the editor ends without leaving one.
//   orvrun --vorher PROGRAMMVERZEICHNIS   removes leftover batch files
//   orvrun PROGRAMMVERZEICHNIS EDITOR     carries out what is there
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/program_start.h"
#include "runner/batch_runner.h"

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  const bool before = first == "--vorher";
  if ((before && argc != 3) || (!before && argc != 3)) {
    std::fputs("Aufruf: orvrun --vorher PROGRAMMVERZEICHNIS | orvrun PROGRAMMVERZEICHNIS EDITOR\n", stderr);
    return 2;
  }
  const char* drives = std::getenv("ORVELLED_DRIVES");
  orv::DriveTable table(drives ? drives : "");
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) table.adoptHostDirectory(cwd);
  table.followProcessCwd = true;
  const char* path = std::getenv("PATH");
  orv::BatchRunnerSetup setup{before ? argv[2] : argv[1], before ? "" : argv[2], path ? path : ""};
  orv::BatchIo io{[](const std::string& text) { std::printf("\n%s\n", text.c_str()); },
                  [] { orv::waitForAnyKey(); }, [] { orv::clearTerminal(); }};
  orv::BatchRunner runner(table, setup, io);
  if (before) {
    runner.removeLeftovers();
    return 0;
  }
  return runner.runPending();
}

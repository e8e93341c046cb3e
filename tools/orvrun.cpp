// The batch runner of the start script oe: after the editor ends it carries
// out the batch file the program launcher left in the program directory and
// starts the editor again, until the editor ends without leaving one.
//   orvrun --vorher PROGRAMMVERZEICHNIS   removes leftover batch files
//   orvrun PROGRAMMVERZEICHNIS EDITOR     carries out what is there
//   orvrun --programmverzeichnis EDITOR    names the program directory the
//     editor will use (ORVELLED, the current directory with an ORVELLED.CFG,
//     else the user's own, made on first use), for the installed oe
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/disk/files.h"
#include "platform/machine/path_search.h"
#include "platform/disk/program_dir.h"
#include "platform/machine/program_start.h"
#include "runner/batch_runner.h"

namespace {

std::string envValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

int nameProgramDirectory(orv::DriveTable& table, const std::string& cwd, const std::string& editor) {
  std::string dir = envValue("ORVELLED");
  if (!dir.empty()) {
    // A DOS path (C:\ORVELL) or a relative one names its host directory.
    if (dir[0] != '/')
      if (auto host = table.toHost(table.absolute(table.fromUserPath(dir)))) dir = *host;
  } else if (orv::fileExists(table, "ORVELLED.CFG")) {
    dir = cwd;
  } else {
    // The shipped files are found from the editor's place, as it finds them.
    dir = orv::preparedUserProgramDirectory(
        {{"XDG_DATA_HOME", envValue("XDG_DATA_HOME")}, {"HOME", envValue("HOME")}}, editor);
    if (dir.empty()) {
      std::fputs("Das Programmverzeichnis im Benutzerverzeichnis l\xc3\xa4sst sich nicht anlegen.\n",
                 stderr);
      return 1;
    }
  }
  std::printf("%s\n", dir.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  const bool before = first == "--vorher";
  const bool name = first == "--programmverzeichnis" && argc == 3;
  if (argc != 3) {
    std::fputs("Aufruf: orvrun --vorher PROGRAMMVERZEICHNIS | orvrun PROGRAMMVERZEICHNIS EDITOR"
               " | orvrun --programmverzeichnis EDITOR\n", stderr);
    return 2;
  }
  const char* drives = std::getenv("ORVELLED_DRIVES");
  orv::DriveTable table(drives ? drives : "");
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd)) table.adoptHostDirectory(cwd);
  if (name) return nameProgramDirectory(table, cwd, argv[2]);
  table.followProcessCwd = true;
  const char* path = std::getenv("PATH");
  orv::BatchRunnerSetup setup{before ? argv[2] : argv[1], before ? "" : argv[2], path ? path : orv::kSearchPathWhenUnset};
  orv::BatchIo io{[](const std::string& text) { std::printf("\n%s\n", text.c_str()); },
                  [] { orv::waitForAnyKey(); }, [] { orv::clearTerminal(); }};
  orv::BatchRunner runner(table, setup, io);
  if (before) {
    runner.removeLeftovers();
    return 0;
  }
  return runner.runPending();
}

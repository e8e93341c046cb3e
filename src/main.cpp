// ORVELL-EDT: a full-screen editor for code-page-437 text.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "app/program_flow.h"
#include "platform/machine.h"
#include "platform/terminal_backend.h"

extern char** environ;

// Collects environment, arguments, working directory and program path into the setup before the
// machine is built from it.
int main(int argc, char** argv) {
  orv::MachineSetup setup;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    // Split at the first equals sign only, so A=b=c gives A the value b=c.
    auto eq = kv.find('=');
    if (eq != std::string::npos) setup.environment[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (int i = 1; i < argc; ++i) {
    if (i > 1) setup.commandTail += ' ';
    setup.commandTail += argv[i];
    setup.arguments.push_back(argv[i]);
  }
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf)) setup.hostCwd = buf;
  // readlink writes no terminating zero, so the length comes from n; on failure programFile is
  // left unset.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) setup.programFile.assign(buf, static_cast<size_t>(n));
  setup.followProcessCwd = true;

  int status = 0;
  std::string farewell;
  {
    // The machine uses the terminal and is destroyed before it; the farewell is copied out because
    // it is printed after both are gone.
    orv::TerminalBackend terminal;
    orv::Machine machine(terminal, setup);
    status = orv::runEditor(machine);
    farewell = machine.farewell;
  }
  // The terminal is normal again; a hung-up one takes nothing, which is fine.
  if (!farewell.empty()) {
    const std::string line = farewell + "\n";
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
  }
  return status;
}

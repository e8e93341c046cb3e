// ORVELL-EDT: a full-screen editor for code-page-437 text.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "app/command_options.h"
#include "app/program_flow.h"
#include "platform/machine/machine.h"
#include "platform/terminal/standard_streams.h"
#include "platform/terminal/terminal_backend.h"

extern char** environ;

namespace {

// --help and --version: text for the shell, status 0 once it is out.
int answer(const std::string& text) {
  if (orv::writeStandardOutput(text)) return 0;
  orv::writeStandardError("ORVELL-EDT: Die Ausgabe l\xC3\xA4sst sich nicht schreiben.\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  orv::MachineSetup setup;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    auto eq = kv.find('=');
    if (eq != std::string::npos) setup.environment[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (int i = 1; i < argc; ++i) {
    if (i > 1) setup.commandTail += ' ';
    setup.commandTail += argv[i];
    setup.arguments.push_back(argv[i]);
  }
  // Answered before the terminal is looked at, so that they work in a pipe.
  switch (orv::infoRequest(setup.arguments)) {
    case orv::InfoRequest::Help: return answer(orv::helpText());
    case orv::InfoRequest::Version: return answer(orv::versionText());
    case orv::InfoRequest::None: break;
  }
  if (const std::string why = orv::missingTerminalReason(); !why.empty()) {
    orv::writeStandardError(why + "\n");
    return 1;
  }
  char buf[PATH_MAX];
  if (getcwd(buf, sizeof buf)) setup.hostCwd = buf;
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) setup.programFile.assign(buf, static_cast<size_t>(n));
  setup.followProcessCwd = true;

  int status = 0;
  std::string farewell;
  {
    orv::TerminalBackend terminal;
    orv::Machine machine(terminal, setup);
    status = orv::runEditor(machine);
    farewell = machine.farewell;
  }
  // The terminal is normal again; a hung-up one takes nothing, which is fine.
  if (!farewell.empty()) orv::writeStandardError(farewell + "\n");
  return status;
}

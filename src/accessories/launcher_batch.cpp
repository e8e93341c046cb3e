/*
 * Splits configured program entries and builds the batch text that changes to the program's
 * directory, runs it, returns and starts the editor again. parseProgramEntry capitalises the
 * command, and batchFileText relies on that when it looks for BAT.
 */
#include "accessories/launcher_batch.h"

#include "core/string_helpers.h"
#include "platform/disk/dos_path.h"

namespace orv {

namespace {

bool hasDrive(const std::string& path) {
  const char d = upperCp437(path.empty() ? '\0' : path[0]);
  return path.size() >= 2 && d >= 'A' && d <= 'Z' && path[1] == ':';
}

// The drive is cut off since the batch changes it on a line of its own; a bare drive leaves
// nothing and becomes the root directory.
std::string cdLine(const std::string& dir) {
  const std::string rest = dir.substr(dosDrive(dir).size());
  return "CD " + (rest.empty() ? std::string("\\") : rest);
}

}  // namespace

std::optional<ProgramEntry> parseProgramEntry(const std::string& entry) {
  const size_t amp = entry.find('&');
  if (amp == std::string::npos) return std::nullopt;
  ProgramEntry e{trim(entry.substr(0, amp)), upperCp437(trim(entry.substr(amp + 1)))};
  if (!hasDrive(e.directory) || e.command.empty()) return std::nullopt;
  return e;
}

bool isParameterCode(unsigned char c) { return (c >= 32 && c != 127) || c == 21; }

std::optional<std::string> batchFileText(const BatchRequest& r) {
  // Each string that enters the text is checked before any of it is built.
  for (const std::string* name : {&r.program.directory, &r.program.command, &r.parameters, &r.programDir,
                                  &r.programBase, &r.option, &r.documentPath})
    for (char c : *name)
      if (!isParameterCode(static_cast<unsigned char>(c))) return std::nullopt;
  const std::string& cmd = r.program.command;
  // A batch file started without call would not return here, and the lines after it would not run.
  const bool isBatch = cmd.size() >= 3 && cmd.compare(cmd.size() - 3, 3, "BAT") == 0;
  const std::string back[2] = {dosDrive(r.programDir), cdLine(r.programDir)};
  // A password never goes into a file; the editor asks for it again.
  std::string doc = r.documentPath.substr(0, r.documentPath.find(';'));
  // The return lines come twice because the program and the editor may each leave another
  // directory current.
  const std::string lines[9] = {
      "CLS",
      dosDrive(r.program.directory),
      cdLine(r.program.directory),
      (isBatch ? "call " : "") + cmd + " " + r.parameters,
      back[0],
      back[1],
      r.programBase + r.option + " " + doc,
      back[0],
      back[1],
  };
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

}  // namespace orv

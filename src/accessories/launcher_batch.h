// The batch file through which the program launcher has an external
// program run and the editor started again, built as text.
#pragma once
#include <optional>
#include <string>

namespace orv {

struct ProgramEntry {
  std::string directory;  // drive letter, colon and path
  std::string command;    // the program's file name, in capitals
};

// "D:\TOOLS&tool.bat" split at its first "&". Nothing for an entry that
// would launch nothing: empty, without a drive, or without a command.
std::optional<ProgramEntry> parseProgramEntry(const std::string& entry);

struct BatchRequest {
  ProgramEntry program;
  std::string parameters;
  std::string programDir;    // the editor's directory, "C:\ORVELL" or "C:\"
  std::string programBase;   // the editor's name, which its manual shares
  std::string option;        // "/F", "/M" or empty
  std::string documentPath;  // empty for a document without a name
};

// The nine lines, each ended with CR LF. Nothing when a name or option
// holds a control code: a line feed in a host file name would end the
// line and make the rest of the name a command of its own.
std::optional<std::string> batchFileText(const BatchRequest& r);

// True for the codes a parameter may hold: a control code in the line
// (Ctrl+J above all) would end it and start a second command.
bool isParameterCode(unsigned char c);

}  // namespace orv

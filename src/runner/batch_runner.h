// Carries out the batch files the program launcher writes (orvepr1.bat,
// orvepr2.bat in the program directory): drive changes, CD, running a
// program with its arguments and starting the editor again. It knows only
// those lines; programs are started directly, never through a shell.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/disk/drives.h"

namespace orv {

struct BatchRunnerSetup {
  std::string programDir;    // host path of the program directory
  std::string editorBinary;  // host path of the editor
  std::string searchPath;    // PATH
};

// Talking to the user; tests replace it.
struct BatchIo {
  std::function<void(const std::string&)> say;
  std::function<void()> waitKey;
  std::function<void()> clearScreen;
};

// Followed by ": " and the name of the command.
inline constexpr const char* kCommandNotFound = "Befehl oder Dateiname nicht gefunden";
// Follows every failure message, before the wait for a key (code page 437).
inline constexpr const char* kPressKeyAfterFailure = "   -- Taste dr\x81" "cken --";

// The command line of the editor in a batch line: the options ("/M", also
// written right behind the program name, "ORVELLED/M") and then the rest
// of the line, blanks and all, as the document's name (none when empty).
std::vector<std::string> editorArguments(const std::string& line);

class BatchRunner {
 public:
  BatchRunner(DriveTable& drives, BatchRunnerSetup setup, BatchIo io);
  // Batch files left from an earlier run that ended abnormally would start
  // an old program: they go before the editor starts the first time.
  void removeLeftovers();
  // Carries out the launcher's batch files until the editor ends without
  // writing one. Returns the exit status of the last editor run, 0 if none.
  int runPending();
  // Carries out the lines of one batch file.
  void carryOut(const std::vector<std::string>& lines);

 private:
  DriveTable& drives_;
  BatchRunnerSetup setup_;
  BatchIo io_;
  int editorStatus_ = 0;

  std::string pendingFile() const;
  bool isEditor(const std::string& name) const;
  bool asTheLauncherWrites(const std::vector<std::string>& lines) const;
  void runCommand(const std::vector<std::string>& words, const std::string& line);
  void fail(const std::string& message);
};

}  // namespace orv

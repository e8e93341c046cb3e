/*
 * Measures both files through one pair of helpers and keeps the sizes in the editor state, which
 * must be recorded before the first check.
 */
#include "app/self_check.h"

#include <sys/stat.h>

#include "platform/disk/files.h"
#include "ui/runtime_errors.h"
#include "ui/window_services.h"

namespace orv {

namespace {

long long hostFileSize(const std::string& hostPath) {
  struct stat st {};
  // As -1 is compared like a size, a vanished file counts as changed.
  if (hostPath.empty() || stat(hostPath.c_str(), &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

long long helpFileSize(EditorState& s) {
  return s.carried.helpPath.empty() ? -1 : fileLength(s.machine.drives, s.carried.helpPath);
}

}  // namespace

void recordSelfCheckSizes(EditorState& s) {
  ErrorsSuppressed quiet(s);
  s.programSize = hostFileSize(s.machine.programFile);
  s.manualSize = helpFileSize(s);
}

void runSelfCheck(EditorState& s) {
  long long program = 0, manual = 0;
  {
    ErrorsSuppressed quiet(s);
    program = hostFileSize(s.machine.programFile);
    manual = helpFileSize(s);
  }
  if (program != s.programSize || manual != s.manualSize) {
    // The new sizes become the reference, so a change from 5000 to 5200 warns once.
    s.programSize = program;
    s.manualSize = manual;
    // Split because \x81 would take the c as another hex digit.
    showError(s, " Programm oder Handbuch ver\x84ndert - ein Virus?  -- Taste dr\x81" "cken -- ");
  }
}

}  // namespace orv

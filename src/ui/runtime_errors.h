// The one handler for numbered run-time failures.
#pragma once
#include <string>

#include "core/editor_state.h"

namespace orv {

std::string runtimeErrorMessage(int number);
// Shows the message; the caller goes on with its next step. An operation
// that must stop after a failure learns of it from failed().
void reportRuntimeError(EditorState& s, int number);
// While one lives, run-time failures are not reported (they still count as
// failures for failed()); for probes whose failure is an answer.
class ErrorsSuppressed {
 public:
  explicit ErrorsSuppressed(EditorState& s);
  ~ErrorsSuppressed();
  ErrorsSuppressed(const ErrorsSuppressed&) = delete;
  ErrorsSuppressed& operator=(const ErrorsSuppressed&) = delete;

 private:
  EditorState& s_;
};

// True when number (a DOS error, 0 for none) is a failure; it is reported
// unless reports are suppressed.
bool failed(EditorState& s, int number);

}  // namespace orv

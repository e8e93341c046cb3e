// The one handler for numbered run-time failures.
#pragma once
#include <string>

#include "core/editor_state.h"

namespace orv {

std::string runtimeErrorMessage(int number);
// Shows the message, raises errorOccurred; the caller goes on with its next step.
void reportRuntimeError(EditorState& s, int number);
void suppressErrors(EditorState& s);
void restoreErrorReporting(EditorState& s);
// Reports number when it is not 0; returns true when a failure was reported
// or ignored.
bool checkRuntime(EditorState& s, int number);

}  // namespace orv

// The process's standard streams before anything takes the terminal:
// whether there is a terminal to run in, and plain lines for the shell.
#pragma once
#include <string>

namespace orv {

// Why the editor cannot run here, one German line for standard error;
// empty when standard input and output are both a terminal. Keys from a
// pipe would be typed into the text and the screen's bytes would fill a
// redirected file.
std::string missingTerminalReason();
// All of text to standard output; false when it could not be written.
bool writeStandardOutput(const std::string& text);
void writeStandardError(const std::string& text);

}  // namespace orv

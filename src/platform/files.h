// File services of the emulated machine on DOS paths. Failures come back as
// the editor's run-time error numbers (0 = success).
#pragma once
#include <string>
#include <vector>

#include "platform/drives.h"

namespace orv {

// Maps an errno value onto the editor's run-time error numbers.
int errnoToRuntimeError(int err, bool writing);

bool fileExists(const DriveTable& drives, const std::string& dosPath);
bool directoryExists(const DriveTable& drives, const std::string& dosPath);

// Reads a text file as lines: CR LF, a lone CR or a lone LF end a line, a
// Ctrl+Z ends the file. Returns 0 or an error number.
int readTextLines(const DriveTable& drives, const std::string& dosPath,
                  std::vector<std::string>& lines);

// Length of a file in bytes, or -1.
long long fileLength(const DriveTable& drives, const std::string& dosPath);

}  // namespace orv

// File services of the emulated machine on DOS paths. Failures come back as
// the editor's run-time error numbers (0 = success).
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/disk/drives.h"

namespace orv {

// Maps an errno value onto the editor's run-time error numbers: ENOENT 53,
// ENOTDIR 76, EROFS 70, EACCES and EPERM 70 when writing and 75 when
// reading, ENOSPC 61, ENAMETOOLONG and EINVAL 64, EIO 57, ENXIO and ENODEV
// 68, EMFILE and ENFILE 67; anything unknown is a device error, 57.
int errnoToRuntimeError(int err, bool writing);
// The same for a failure on hostPath: ENOENT becomes 76 when the directory
// that should hold the file is missing.
int errnoToRuntimeError(int err, bool writing, const std::string& hostPath);

bool fileExists(const DriveTable& drives, const std::string& dosPath);
bool directoryExists(const DriveTable& drives, const std::string& dosPath);

// Reads a text file as lines: CR LF, a lone CR or a lone LF end a line, a
// Ctrl+Z ends the file, a last line without terminator counts, an empty
// file has no lines. Returns 0 or an error number (lines then empty).
// With utf8Aware a file written in UTF-8 (a configuration, manual or
// holiday file edited on Linux) comes back in CP437.
// Files read whole are bounded by what their kind can sensibly hold, so
// that a huge file or a link to one under a known name is an error
// (kOutOfMemory) rather than the end of the editor.
inline constexpr size_t kSettingsFileBytes = size_t{1} << 20;  // configuration, holidays, batch files
inline constexpr size_t kManualBytes = size_t{16} << 20;
inline constexpr size_t kTableFileBytes = size_t{16} << 20;
int readTextLines(const DriveTable& drives, const std::string& dosPath,
                  std::vector<std::string>& lines, bool utf8Aware = false,
                  size_t maxBytes = kSettingsFileBytes);

// Opens the file for reading and closes it again: 0 or the error number.
// Only regular files are read: a pipe, a terminal or another device is 53
// (not found) at once, without waiting for a writer; a directory is 75.
int checkReadable(const DriveTable& drives, const std::string& dosPath);
// Reads a file's bytes as they are. Returns 0 or an error number.
// At most maxBytes: a longer file is kOutOfMemory, with bytes empty.
int readFileBytes(const DriveTable& drives, const std::string& dosPath, std::string& bytes, size_t maxBytes);
// Reads a file in pieces of 64 KB and hands each to sink, which returns
// false to stop early; big files then need no second copy of their bytes in
// memory.
// Returns 0 or an error number (a failure to open comes before any piece).
int readFileChunks(const DriveTable& drives, const std::string& dosPath,
                   const std::function<bool(const char* data, size_t size)>& sink);

// Length of a file in bytes, or -1 (also for a directory).
long long fileLength(const DriveTable& drives, const std::string& dosPath);

}  // namespace orv

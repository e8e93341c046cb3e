// Writing a file so that a failure never costs the old one, and the file
// services around it: attributes, rename, delete, free space. All names are
// DOS paths; results are the editor's run-time error numbers (0 = success).
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/disk/drives.h"

namespace orv {

// DOS attribute bits. Read-only is the absence of the owner's write
// permission; archive and system have no host form.
constexpr int kDosReadOnly = 1;
constexpr int kDosHidden = 2;
constexpr int kDosSystem = 4;
constexpr int kDosDirectory = 16;
constexpr int kDosArchive = 32;

struct SafeSaveOptions {
  // Non-empty: an existing old file is kept under this name (an older file
  // of that name is replaced). At every moment the old text exists under
  // the target name or the backup name.
  std::string backupPath;
  // The saved file ends without (true) or with (false) owner write
  // permission; the old file's other permission bits are kept.
  bool readOnly = false;
  // The saved file keeps the old file's permissions as they are, read-only
  // included (for a file the user made read-only and agreed to overwrite).
  bool keepMode = false;
};

// How the last safeSave replaced the file (tests look at it).
enum class SaveMethod { None, Renamed, InPlace };

// Replaces the contents of dosPath with bytes. Normally the bytes go to a
// new file in the same directory, which is flushed and renamed over the
// target. Where a rename would change what the user has (a symbolic link,
// several hard links, an owner that cannot be kept, a directory without
// write permission) the file is overwritten in place instead, after the
// backup copy, and put back as it was when a write fails.
// backupFailed reports that the failure was the backup copy's: nothing was
// written, and the caller may ask whether to save without one.
int safeSave(const DriveTable& drives, const std::string& dosPath, const std::string& bytes,
             const SafeSaveOptions& options = {}, SaveMethod* method = nullptr,
             bool* backupFailed = nullptr);

// The bytes of a file as pieces: the function calls put with each piece in
// order. A save may ask for them again (a second attempt) and must get the
// same bytes. A big text goes out this way without ever being one string.
using BytePieces = std::function<void(const std::function<void(std::string_view)>& put)>;
int safeSave(const DriveTable& drives, const std::string& dosPath, const BytePieces& bytes,
             const SafeSaveOptions& options = {}, SaveMethod* method = nullptr,
             bool* backupFailed = nullptr);

// Free bytes for the file system holding dosPath (or the nearest existing
// directory above it); -1 when the drive is not mapped.
long long freeSpace(const DriveTable& drives, const std::string& dosPath);

int getFileAttributes(const DriveTable& drives, const std::string& dosPath, int& attributes);
// Only the read-only bit changes anything on the host.
int setFileAttributes(const DriveTable& drives, const std::string& dosPath, int attributes);
// DOS rename: fails with 58 when the new name exists already.
int renameFile(const DriveTable& drives, const std::string& from, const std::string& to);
int deleteFile(const DriveTable& drives, const std::string& dosPath);

}  // namespace orv

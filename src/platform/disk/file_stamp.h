// What identifies the contents of a file between a load and a save: size,
// modification time and the file's identity on its device.
#pragma once
#include <cstdint>
#include <string>

#include "platform/disk/drives.h"

namespace orv {

struct FileStamp {
  bool exists = false;
  long long size = 0;
  int64_t modifiedNs = 0;  // modification time in nanoseconds
  uint64_t device = 0, inode = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of the file a DOS path names; exists is false when there is
// none (or the name is a directory).
FileStamp fileStamp(const DriveTable& drives, const std::string& dosPath);

}  // namespace orv

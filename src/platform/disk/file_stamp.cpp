/*
 * Takes a file's stamp with one stat, following links; a directory or any failure yields the
 * default stamp.
 */
#include "platform/disk/file_stamp.h"

#include <sys/stat.h>

namespace orv {

FileStamp fileStamp(const DriveTable& drives, const std::string& dosPath) {
  FileStamp f;
  const std::optional<std::string> host = drives.toHost(dosPath);
  struct stat st;
  if (!host || ::stat(host->c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return f;
  f.exists = true;
  f.size = static_cast<long long>(st.st_size);
  // Joins both parts into one number: 2 s and 5 ns become 2000000005.
  f.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  f.device = static_cast<uint64_t>(st.st_dev);
  f.inode = static_cast<uint64_t>(st.st_ino);
  return f;
}

}  // namespace orv

#include "platform/disk/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/machine/dos_errors.h"
#include "platform/disk/files.h"

namespace orv {

std::optional<mode_t> fileMode(const DriveTable& drives, const std::string& dosPath) {
  const std::optional<std::string> host = drives.toHost(dosPath);
  struct stat st;
  if (!host || ::stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return st.st_mode & 07777;
}

int writeFreshFile(const DriveTable& drives, const std::string& dosPath, const BytePieces& bytes, mode_t mode) {
  const std::optional<std::string> host = drives.toHost(dosPath);
  if (!host) return kDeviceUnavailable;
  const HostIo io = drives.io();
  // Created with no permission for anybody else from the first moment; the
  // mode asked for comes once the text is in.
  const int fd = io.open(host->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno == ELOOP ? kFileExists : errnoToRuntimeError(errno, true, *host);
  int err = 0;
  bytes([&](std::string_view piece) {
    while (!err && !piece.empty()) {
      const ssize_t n = io.write(fd, piece.data(), piece.size());
      if (n < 0) {
        if (errno != EINTR) err = errno;
        continue;
      }
      // A write that takes nothing would take nothing again: the disk is full.
      if (n == 0) err = ENOSPC;
      piece.remove_prefix(static_cast<size_t>(n));
    }
  });
  if (!err && ::fchmod(fd, mode & 07777) != 0) err = errno;
  if (!err && io.fsync(fd) != 0) err = errno;
  if (io.close(fd) != 0 && !err) err = errno;
  if (err) {
    ::unlink(host->c_str());
    return errnoToRuntimeError(err, true, *host);
  }
  return 0;
}

}  // namespace orv

#include "platform/disk/journal_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/machine/crc32.h"
#include "platform/machine/dos_errors.h"
#include "platform/disk/files.h"
#include "platform/disk/host_io.h"

namespace orv {

namespace {

int writeAll(const HostIo& io, int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = io.write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

// fdatasync: the records and the file's length, not its times.
int flushData(const HostIo& io, int fd) {
  if (io.fdatasync(fd) != 0 && errno != EINVAL) return errno;
  return 0;
}

}  // namespace

void JournalFile::adopt(const HostIo& io, const std::string& dosPath, const std::string& hostPath, int fd) {
  fd_ = fd;
  dosPath_ = dosPath;
  hostPath_ = hostPath;
  io_ = io;
}

int JournalFile::create(const DriveTable& drives, const std::string& dosPath, mode_t mode, std::string_view head) {
  const std::optional<std::string> host = drives.toHost(dosPath);
  if (!host) return kDeviceUnavailable;
  return create(drives.io(), *host, dosPath, mode, head);
}

int JournalFile::create(const HostIo& io, const std::string& hostPath, const std::string& dosPath, mode_t mode,
                        std::string_view head) {
  close();
  const std::string* host = &hostPath;
  // Nobody else may read it from the first moment; the document's mode
  // comes once the head is in. The owner keeps writing to it.
  const int fd = io.open(host->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_APPEND, 0600);
  if (fd < 0) return errno == ELOOP ? kFileExists : errnoToRuntimeError(errno, true, *host);
  // Held while the editor writes it, so that a second editor on the same
  // document leaves it alone; the system lets go of it however we end.
  ::flock(fd, LOCK_EX | LOCK_NB);
  int err = writeAll(io, fd, head);
  if (!err && ::fchmod(fd, (mode & 0777) | 0600) != 0) err = errno;
  if (!err) err = flushData(io, fd);
  if (err) {
    io.close(fd);
    ::unlink(host->c_str());
    return errnoToRuntimeError(err, true, *host);
  }
  adopt(io, dosPath, *host, fd);
  return 0;
}

int JournalFile::reopen(const DriveTable& drives, const std::string& dosPath, uint64_t keep) {
  close();
  const std::optional<std::string> host = drives.toHost(dosPath);
  if (!host) return kDeviceUnavailable;
  const HostIo io = drives.io();
  const int fd = io.open(host->c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_APPEND);
  if (fd < 0) return errnoToRuntimeError(errno, true, *host);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    io.close(fd);
    return kAccessDenied;
  }
  // A torn record at the end would hide every record written behind it.
  int err = 0;
  if (::ftruncate(fd, static_cast<off_t>(keep)) != 0) err = errno;
  if (!err) err = flushData(io, fd);
  if (err) {
    io.close(fd);
    return errnoToRuntimeError(err, true, *host);
  }
  adopt(io, dosPath, *host, fd);
  return 0;
}

int JournalFile::append(std::string_view bytes) {
  const int err = write(bytes);
  return err ? err : sync();
}

int JournalFile::write(std::string_view bytes) {
  if (fd_ < 0) return kIllegalFunctionCall;
  const int err = writeAll(io_, fd_, bytes);
  return err ? errnoToRuntimeError(err, true, hostPath_) : 0;
}

int JournalFile::sync() {
  if (fd_ < 0) return kIllegalFunctionCall;
  const int err = flushData(io_, fd_);
  return err ? errnoToRuntimeError(err, true, hostPath_) : 0;
}

void JournalFile::close() {
  if (fd_ >= 0) io_.close(fd_);
  fd_ = -1;
}

void JournalFile::remove() {
  if (fd_ < 0) return;
  close();
  ::unlink(hostPath_.c_str());
  dosPath_.clear();
  hostPath_.clear();
}

std::optional<std::string> readJournal(const DriveTable& drives, const std::string& dosPath) {
  const std::optional<std::string> host = drives.toHost(dosPath);
  if (!host) return std::nullopt;
  const HostIo io = drives.io();
  const int fd = io.open(host->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::optional<std::string> out;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    out.emplace();
    char buf[1 << 16];
    for (;;) {
      const ssize_t n = io.read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        out.reset();
        break;
      }
      if (n == 0) break;
      out->append(buf, static_cast<size_t>(n));
    }
  }
  io.close(fd);
  return out;
}

bool journalInUse(const DriveTable& drives, const std::string& dosPath) {
  const std::optional<std::string> host = drives.toHost(dosPath);
  if (!host) return false;
  const int fd = ::open(host->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

int renameIfFree(const DriveTable& drives, const std::string& from, const std::string& to) {
  const std::optional<std::string> a = drives.toHost(from), b = drives.toHost(to);
  if (!a || !b) return kDeviceUnavailable;
  // A second name first: it is refused when to exists, where a rename
  // would replace it.
  if (::link(a->c_str(), b->c_str()) != 0) return errno == EEXIST ? kFileExists : errnoToRuntimeError(errno, true, *b);
  ::unlink(a->c_str());
  return 0;
}

std::optional<uint32_t> hostFileChecksum(const std::string& hostPath) {
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::optional<uint32_t> sum;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    uint32_t c = 0;
    // This runs while the text just loaded is held: a buffer of a megabyte
    // would add itself to the peak memory of every open.
    std::string buf(size_t{64} << 10, '\0');
    for (;;) {
      const ssize_t n = ::read(fd, buf.data(), buf.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0) sum = c;
        break;
      }
      c = crc32(std::string_view(buf.data(), static_cast<size_t>(n)), c);
    }
  }
  ::close(fd);
  return sum;
}

}  // namespace orv

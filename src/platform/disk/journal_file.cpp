#include "platform/disk/journal_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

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

void JournalFile::adopt(const DriveTable& drives, const std::string& dosPath, const std::string& hostPath, int fd) {
  fd_ = fd;
  dosPath_ = dosPath;
  hostPath_ = hostPath;
  drives_ = &drives;
}

int JournalFile::create(const DriveTable& drives, const std::string& dosPath, mode_t mode, std::string_view head) {
  close();
  const std::optional<std::string> host = drives.toHost(dosPath);
  if (!host) return kDeviceUnavailable;
  const HostIo io = drives.io();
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
  adopt(drives, dosPath, *host, fd);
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
  adopt(drives, dosPath, *host, fd);
  return 0;
}

int JournalFile::append(std::string_view bytes) {
  if (fd_ < 0) return kIllegalFunctionCall;
  const HostIo io = drives_->io();
  int err = writeAll(io, fd_, bytes);
  if (!err) err = flushData(io, fd_);
  return err ? errnoToRuntimeError(err, true, hostPath_) : 0;
}

void JournalFile::close() {
  if (fd_ >= 0) drives_->io().close(fd_);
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
    std::string buf(size_t{1} << 20, '\0');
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

// --- For a fatal signal

namespace {

// Lock-free, so that the handler may read them whatever the editor was
// doing when the signal came.
struct CrashPlace {
  std::atomic<const void*> owner{nullptr};
  std::atomic<int> fd{-1};
  std::atomic<bool> havePath{false};
  char path[PATH_MAX] = {};
  std::atomic<mode_t> mode{0600};
  std::atomic<const char*> head{nullptr};
  std::atomic<size_t> headSize{0};
  std::atomic<const char*> pending{nullptr};
  std::atomic<size_t> pendingSize{0};
};
CrashPlace gCrash;
std::string gCrashHead;  // the head's copy, written only while unpublished

void writeRaw(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

}  // namespace

void publishJournalPlace(const void* owner, const std::string& hostPath, mode_t mode, int fd, std::string_view head) {
  gCrash.havePath.store(false);
  gCrash.fd.store(-1);
  gCrash.head.store(nullptr);
  gCrash.owner.store(owner);
  if (fd < 0 && !hostPath.empty() && hostPath.size() < PATH_MAX) {
    gCrashHead.assign(head);
    std::memcpy(gCrash.path, hostPath.c_str(), hostPath.size() + 1);
    gCrash.mode.store(mode);
    gCrash.headSize.store(gCrashHead.size());
    gCrash.head.store(gCrashHead.data());
    gCrash.havePath.store(true);
  }
  gCrash.fd.store(fd);
}

void publishJournalPending(const void* owner, const char* data, size_t size) {
  if (gCrash.owner.load() != owner) return;
  gCrash.pending.store(nullptr);
  gCrash.pendingSize.store(size);
  gCrash.pending.store(data);
}

void withdrawJournal(const void* owner) {
  if (gCrash.owner.load() != owner) return;
  gCrash.pending.store(nullptr);
  gCrash.havePath.store(false);
  gCrash.fd.store(-1);
  gCrash.owner.store(nullptr);
}

void flushJournalOnCrash() {
  const char* data = gCrash.pending.load();
  const size_t size = gCrash.pendingSize.load();
  if (data == nullptr || size == 0) return;
  int fd = gCrash.fd.load();
  if (fd < 0) {
    const char* head = gCrash.head.load();
    if (!gCrash.havePath.load() || head == nullptr) return;
    fd = ::open(gCrash.path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_APPEND, 0600);
    if (fd < 0) return;
    writeRaw(fd, head, gCrash.headSize.load());
    ::fchmod(fd, (gCrash.mode.load() & 0777) | 0600);
  }
  writeRaw(fd, data, size);
  ::fdatasync(fd);
}

}  // namespace orv

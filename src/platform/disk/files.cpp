#include "platform/disk/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/machine/cp437.h"
#include "platform/machine/dos_errors.h"

namespace orv {

int errnoToRuntimeError(int err, bool writing) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ELOOP: return kPathNotFound;
    case EROFS: return kWriteProtected;
    case EACCES:
    case EPERM: return writing ? kWriteProtected : kAccessDenied;
    case EISDIR:
    case EBUSY:
    case ETXTBSY:
    case EAGAIN: return kAccessDenied;  // the name is there but cannot be used as a file
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ: return kBadFileName;
    case ENXIO:
    case ENODEV: return kDeviceUnavailable;
    case ENOMEDIUM: return kNotReady;
    case EMFILE:
    case ENFILE: return kDirectoryFull;
    case EEXIST: return kFileExists;
    case EXDEV: return kRenameAcrossDisks;
    default: return kDeviceIoError;
  }
}

int errnoToRuntimeError(int err, bool writing, const std::string& hostPath) {
  if (err == ENOENT) {
    // A missing directory on the way is a wrong path, not a missing file.
    const size_t slash = hostPath.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".")
                            : slash == 0               ? std::string("/")
                                                       : hostPath.substr(0, slash);
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kPathNotFound;
  }
  return errnoToRuntimeError(err, writing);
}

namespace {

bool statOf(const DriveTable& drives, const std::string& dosPath, struct stat& st) {
  const std::optional<std::string> host = drives.toHost(dosPath);
  return host && ::stat(host->c_str(), &st) == 0;
}

// Opens a file to read it as text. Only a regular file is one: a pipe
// would wait for its writer and a device hand over whatever comes (the
// keys, for a terminal), so neither is opened for good. The open itself
// does not wait (O_NONBLOCK), and what was opened is looked at again, in
// case the name changed its file in between. A directory is access denied,
// anything else that is no regular file "not found".
int openRegularFile(const HostIo& io, const std::string& host, int& fd, struct stat& st) {
  fd = -1;
  if (::stat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? kAccessDenied : kFileNotFound;
  fd = io.open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errnoToRuntimeError(errno, false, host);
  int err = kDosOk;
  if (::fstat(fd, &st) != 0) err = errnoToRuntimeError(errno, false);
  else if (!S_ISREG(st.st_mode)) err = S_ISDIR(st.st_mode) ? kAccessDenied : kFileNotFound;
  if (err) {
    io.close(fd);
    fd = -1;
  }
  return err;
}

// The same for a DOS name: a name on no drive is a device not there.
int openRegularFile(const DriveTable& drives, const std::string& dosPath, const HostIo& io, int& fd,
                    struct stat& st) {
  fd = -1;
  const std::optional<std::string> host = drives.toHost(dosPath);
  if (!host) return kDeviceUnavailable;
  return openRegularFile(io, *host, fd, st);
}

}  // namespace

bool fileExists(const DriveTable& drives, const std::string& dosPath) {
  struct stat st;
  return statOf(drives, dosPath, st) && !S_ISDIR(st.st_mode);
}

bool directoryExists(const DriveTable& drives, const std::string& dosPath) {
  struct stat st;
  return statOf(drives, dosPath, st) && S_ISDIR(st.st_mode);
}

long long fileLength(const DriveTable& drives, const std::string& dosPath) {
  struct stat st;
  if (!statOf(drives, dosPath, st) || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

int checkReadable(const DriveTable& drives, const std::string& dosPath) {
  const HostIo io = drives.io();
  int fd = -1;
  struct stat st;
  if (const int err = openRegularFile(drives, dosPath, io, fd, st)) return err;
  io.close(fd);
  return kDosOk;
}

int readFileChunks(const DriveTable& drives, const std::string& dosPath,
                   const std::function<bool(const char* data, size_t size)>& sink) {
  const HostIo io = drives.io();
  int fd = -1;
  struct stat st;
  if (const int err = openRegularFile(drives, dosPath, io, fd, st)) return err;
  // Small enough to stay in the processor's cache between the kernel's copy
  // and the caller's pass over it; bigger pieces load a large file slower.
  constexpr size_t kPiece = size_t{64} << 10;
  // A small file (the configuration, the holidays) needs no more than its
  // size and one byte to see the end: the rest would be cleared for nothing.
  size_t piece = kPiece;
  if (st.st_size >= 0 && static_cast<uint64_t>(st.st_size) < kPiece)
    piece = std::max<size_t>(static_cast<size_t>(st.st_size) + 1, 4096);
  std::string buf(piece, '\0');
  int result = 0;
  for (;;) {
    const ssize_t n = io.read(fd, buf.data(), buf.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      result = errnoToRuntimeError(errno, false);
      break;
    }
    if (!sink(buf.data(), static_cast<size_t>(n))) break;
  }
  io.close(fd);
  return result;
}

int readFileBytes(const DriveTable& drives, const std::string& dosPath, std::string& bytes, size_t maxBytes) {
  bytes.clear();
  const long long length = fileLength(drives, dosPath);
  if (length > 0 && static_cast<unsigned long long>(length) > maxBytes) return kOutOfMemory;
  if (length > 0) bytes.reserve(static_cast<size_t>(length));
  bool tooLong = false;
  // The size may grow while the file is read.
  const int err = readFileChunks(drives, dosPath, [&](const char* data, size_t size) {
    if (size > maxBytes - bytes.size()) {
      tooLong = true;
      return false;
    }
    bytes.append(data, size);
    return true;
  });
  if (tooLong) {
    std::string().swap(bytes);
    return kOutOfMemory;
  }
  return err;
}

int readTextLines(const DriveTable& drives, const std::string& dosPath,
                  std::vector<std::string>& lines, bool utf8Aware, size_t maxBytes) {
  lines.clear();
  std::string bytes;
  if (int err = readFileBytes(drives, dosPath, bytes, maxBytes)) return err;
  if (utf8Aware)
    if (std::optional<std::string> decoded = cp437FromUtf8File(bytes)) bytes = std::move(*decoded);

  // Ctrl+Z marks the end of a text; what follows it is not text.
  const size_t end = bytes.find('\x1A');
  if (end != std::string::npos) bytes.resize(end);
  std::string line;
  bool open = false;  // a line has begun that no terminator has ended yet
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
      open = false;
    } else {
      line += c;
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return 0;
}

}  // namespace orv

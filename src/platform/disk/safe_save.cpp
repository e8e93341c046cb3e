#include "platform/disk/safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/machine/dos_errors.h"
#include "platform/disk/files.h"

namespace orv {

namespace {

std::string hostDirOf(const std::string& host) {
  const size_t slash = host.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host.substr(0, slash);
}

std::string hostBaseOf(const std::string& host) {
  const size_t slash = host.rfind('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

// Follows a chain of symbolic links to the file they finally name, also
// when that file does not exist yet.
int resolveLinks(std::string& host) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (::lstat(host.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(host.c_str(), buf, sizeof buf - 1);
    if (n < 0) return errno;
    std::string target(buf, static_cast<size_t>(n));
    host = target[0] == '/' ? target : hostDirOf(host) + "/" + target;
  }
  return ELOOP;
}

int writeAll(const HostIo& io, int fd, std::string_view bytes, off_t at) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = io.pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Writes the pieces one after another from the start of fd. Each big piece
// is handed to the disk at once, so that the flush at the end waits only
// for the last ones.
int writePieces(const HostIo& io, int fd, const BytePieces& pieces) {
  int err = 0;
  off_t at = 0;
  pieces([&](std::string_view piece) {
    if (err || piece.empty()) return;
    err = writeAll(io, fd, piece, at);
    if (!err && piece.size() >= (size_t{1} << 20))
      ::sync_file_range(fd, at, static_cast<off_t>(piece.size()), SYNC_FILE_RANGE_WRITE);
    at += static_cast<off_t>(piece.size());
  });
  return err;
}

std::string allPieces(const BytePieces& pieces) {
  std::string bytes;
  pieces([&](std::string_view piece) { bytes += piece; });
  return bytes;
}

BytePieces onePiece(const std::string& bytes) {
  return [&bytes](const std::function<void(std::string_view)>& put) { put(bytes); };
}

int readAll(const HostIo& io, const std::string& host, std::string& out) {
  out.clear();
  const int fd = io.open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  char buf[65536];
  for (;;) {
    const ssize_t n = io.read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      io.close(fd);
      return err;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  io.close(fd);
  return 0;
}

void syncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // some file systems cannot sync a directory; the rename stands anyway
  ::close(fd);
}

mode_t defaultMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

mode_t withWriteBit(mode_t mode, bool readOnly) {
  mode &= 07777;
  return readOnly ? (mode & ~static_cast<mode_t>(S_IWUSR)) : (mode | S_IWUSR);
}

// A short hidden name beside the target: a long target name must not make
// the temporary one longer than a name may be.
std::string tempName(const std::string& dir, const char* tag, unsigned number) {
  return dir + "/.orv" + tag + std::to_string(::getpid()) + "-" + std::to_string(number) + ".tmp";
}

// A name nobody uses yet in dir, taken by creating the file exclusively.
int createExclusive(const HostIo& io, const std::string& dir, std::string& path, int& fd) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = tempName(dir, "-", ++counter);
    fd = io.open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

struct Owner {
  bool keep = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

// Writes bytes into a new file in dir, complete and on disk,
// with the given mode and owner. On failure nothing is left behind.
// ownerLost reports that only the owner could not be given to the copy.
// beforeFlush runs once the bytes are written, while the disk takes them;
// its failure is the failure of the whole.
int writeNewFile(const HostIo& io, const std::string& dir, const BytePieces& bytes, mode_t mode,
                 const Owner& owner, std::string& path, bool* ownerLost = nullptr,
                 const std::function<int()>& beforeFlush = {}) {
  int fd = -1;
  if (int err = createExclusive(io, dir, path, fd)) return err;
  int err = writePieces(io, fd, bytes);
  if (!err && owner.keep && ::fchown(fd, owner.uid, owner.gid) != 0) {
    err = errno;
    if (ownerLost && (err == EPERM || err == EINVAL)) *ownerLost = true;
  }
  if (!err && ::fchmod(fd, mode) != 0) err = errno;
  if (!err && beforeFlush) err = beforeFlush();
  if (!err && io.fsync(fd) != 0) err = errno;
  if (io.close(fd) != 0 && !err) err = errno;
  if (err) ::unlink(path.c_str());
  return err;
}

// The backup under backupHost: a second name for the old file when the file
// system allows it, else a copy; either is complete before it takes the
// backup name, which replaces an older backup in one step.
int makeBackup(const HostIo& io, const std::string& targetHost, const struct stat& old,
               const std::string& backupHost, bool mustCopy) {
  const std::string dir = hostDirOf(backupHost);
  std::string tmp;
  bool made = false;
  if (!mustCopy) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100 && !made; ++attempt) {
      tmp = tempName(dir, "-b", ++counter);
      if (::link(targetHost.c_str(), tmp.c_str()) == 0) {
        made = true;
      } else if (errno != EEXIST) {
        break;
      }
    }
  }
  if (!made) {
    std::string bytes;
    if (int err = readAll(io, targetHost, bytes)) return err;
    Owner owner{true, old.st_uid, old.st_gid};
    bool ownerLost = false;
    int err = writeNewFile(io, dir, onePiece(bytes), old.st_mode & 07777, owner, tmp, &ownerLost);
    if (err && ownerLost) err = writeNewFile(io, dir, onePiece(bytes), old.st_mode & 07777, Owner{}, tmp);
    if (err) return err;
  }
  if (io.rename(tmp.c_str(), backupHost.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return err;
  }
  // A rename onto a second name of the same file does nothing and leaves
  // the temporary name; it must not stay behind.
  struct stat left;
  if (::lstat(tmp.c_str(), &left) == 0) ::unlink(tmp.c_str());
  return 0;
}

// Overwrites the file itself. The old contents are kept in memory and put
// back when any step fails, so a full disk does not leave half a text.
int overwriteInPlace(const HostIo& io, const std::string& host, const struct stat& old,
                     const std::string& bytes, mode_t finalMode) {
  std::string oldBytes;
  if (int err = readAll(io, host, oldBytes)) return err;
  const bool madeWritable = (old.st_mode & S_IWUSR) == 0;
  if (madeWritable && ::chmod(host.c_str(), (old.st_mode & 07777) | S_IWUSR) != 0) return errno;
  const int fd = io.open(host.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (madeWritable) ::chmod(host.c_str(), old.st_mode & 07777);
    return err;
  }
  int err = 0;
  if (bytes.size() > oldBytes.size()) {
    // Claim the space first: running out here has changed nothing yet.
    const int r = ::posix_fallocate(fd, 0, static_cast<off_t>(bytes.size()));
    if (r != 0 && r != EINVAL && r != EOPNOTSUPP) err = r;
  }
  if (!err) err = writeAll(io, fd, bytes, 0);
  if (!err && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) err = errno;
  if (!err && io.fsync(fd) != 0) err = errno;
  if (err) {
    writeAll(io, fd, oldBytes, 0);
    if (::ftruncate(fd, static_cast<off_t>(oldBytes.size())) == 0) io.fsync(fd);
    io.close(fd);
    if (madeWritable) ::chmod(host.c_str(), old.st_mode & 07777);
    return err;
  }
  if (io.close(fd) != 0) err = errno;
  if (!err) ::chmod(host.c_str(), finalMode);
  return err;
}

mode_t savedMode(const SafeSaveOptions& options, bool exists, const struct stat& old) {
  if (!exists) return withWriteBit(defaultMode(), options.readOnly);
  if (options.keepMode && !options.readOnly) return old.st_mode & 07777;
  return withWriteBit(old.st_mode, options.readOnly);
}

int doSave(const DriveTable& drives, const std::string& dosPath, const BytePieces& bytes,
           const SafeSaveOptions& options, SaveMethod& method, bool& backupFailed) {
  const HostIo io = drives.io();
  const std::optional<std::string> given = drives.toHost(dosPath);
  if (!given) return kDeviceUnavailable;
  std::string host = *given;
  if (int err = resolveLinks(host)) return errnoToRuntimeError(err, true, host);

  std::string backupHost;
  if (!options.backupPath.empty()) {
    const std::optional<std::string> b = drives.toHost(options.backupPath);
    if (!b) return kDeviceUnavailable;
    backupHost = *b;
    // A file whose backup name is its own (X.BAK) has no other place to
    // keep the old text: a backup there would only be the file itself.
    std::string backupFile = backupHost;
    if (resolveLinks(backupFile) == 0 && backupFile == host) backupHost.clear();
  }

  const std::string dir = hostDirOf(host);
  struct stat old;
  const bool exists = ::stat(host.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return errnoToRuntimeError(errno, true, host);
  if (exists && S_ISDIR(old.st_mode)) return kAccessDenied;
  if (exists && !S_ISREG(old.st_mode)) {
    // A device or pipe is written as it is; there is nothing to rename.
    // A pipe nobody reads from is not waited for (ENXIO: not ready); once
    // open, the writes wait as a device's do.
    const int fd = io.open(host.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errnoToRuntimeError(errno, true, host);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    int err = 0;
    bytes([&](std::string_view piece) {
      for (size_t done = 0; done < piece.size() && !err;) {
        const ssize_t n = io.write(fd, piece.data() + done, piece.size() - done);
        if (n < 0 && errno != EINTR) err = errno;
        // A device that takes nothing would take nothing again.
        if (n == 0) err = ENOSPC;
        if (n > 0) done += static_cast<size_t>(n);
      }
    });
    if (io.close(fd) != 0 && !err) err = errno;
    method = SaveMethod::InPlace;
    return errnoToRuntimeError(err, true);
  }

  bool inPlace = exists && (old.st_nlink > 1 || ::access(dir.c_str(), W_OK) != 0);
  if (!inPlace) {
    const mode_t mode = savedMode(options, exists, old);
    Owner owner;
    if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) owner = {true, old.st_uid, old.st_gid};
    std::string tmp;
    bool ownerLost = false;
    // The backup is made while the new text goes to the disk: replacing an
    // older backup of a big file costs the file system time of its own.
    int backupErr = 0;
    const auto backup = [&] {
      if (exists && !backupHost.empty()) backupErr = makeBackup(io, host, old, backupHost, false);
      return backupErr;
    };
    const int err = writeNewFile(io, dir, bytes, mode, owner, tmp, &ownerLost, backup);
    if (backupErr) {
      backupFailed = ::access(host.c_str(), W_OK) == 0;
      return errnoToRuntimeError(backupErr, true, backupHost);
    }
    if (err && ownerLost) {
      inPlace = true;
    } else if (err == EACCES && exists) {
      inPlace = true;
    } else if (err) {
      return errnoToRuntimeError(err, true, host);
    } else {
      if (io.rename(tmp.c_str(), host.c_str()) != 0) {
        const int r = errno;
        ::unlink(tmp.c_str());
        return errnoToRuntimeError(r, true, host);
      }
      syncDirectory(dir);
      method = SaveMethod::Renamed;
      return 0;
    }
  }

  // In place: the backup must be a copy, since the file keeps its identity.
  if (!backupHost.empty()) {
    if (int b = makeBackup(io, host, old, backupHost, true)) {
      // Only worth asking about when the file itself could take the text.
      backupFailed = ::access(host.c_str(), W_OK) == 0;
      return errnoToRuntimeError(b, true, backupHost);
    }
    syncDirectory(hostDirOf(backupHost));
  }
  // The old text is put back when this fails, so the new one must be whole
  // in memory first.
  if (int err = overwriteInPlace(io, host, old, allPieces(bytes), savedMode(options, true, old)))
    return errnoToRuntimeError(err, true, host);
  method = SaveMethod::InPlace;
  return 0;
}

}  // namespace

int safeSave(const DriveTable& drives, const std::string& dosPath, const std::string& bytes,
             const SafeSaveOptions& options, SaveMethod* method, bool* backupFailed) {
  return safeSave(drives, dosPath, onePiece(bytes), options, method, backupFailed);
}

int safeSave(const DriveTable& drives, const std::string& dosPath, const BytePieces& bytes,
             const SafeSaveOptions& options, SaveMethod* method, bool* backupFailed) {
  SaveMethod m = SaveMethod::None;
  bool backupLost = false;
  const int err = doSave(drives, dosPath, bytes, options, m, backupLost);
  if (method) *method = err ? SaveMethod::None : m;
  if (backupFailed) *backupFailed = err != 0 && backupLost;
  return err;
}

long long freeSpace(const DriveTable& drives, const std::string& dosPath) {
  const std::optional<std::string> host = drives.toHost(dosPath);
  if (!host) return -1;
  std::string p = *host;
  for (;;) {
    struct statvfs v;
    if (::statvfs(p.c_str(), &v) == 0)
      return static_cast<long long>(v.f_bavail) * static_cast<long long>(v.f_frsize);
    if (p == "/" || p.empty()) return -1;
    p = hostDirOf(p);
  }
}

int getFileAttributes(const DriveTable& drives, const std::string& dosPath, int& attributes) {
  attributes = 0;
  const std::optional<std::string> host = drives.toHost(dosPath);
  if (!host) return kDeviceUnavailable;
  struct stat st;
  if (::stat(host->c_str(), &st) != 0) return errnoToRuntimeError(errno, false, *host);
  if ((st.st_mode & S_IWUSR) == 0) attributes |= kDosReadOnly;
  if (S_ISDIR(st.st_mode)) attributes |= kDosDirectory;
  else attributes |= kDosArchive;
  if (hostBaseOf(*host).rfind('.', 0) == 0) attributes |= kDosHidden;
  return 0;
}

int setFileAttributes(const DriveTable& drives, const std::string& dosPath, int attributes) {
  const std::optional<std::string> host = drives.toHost(dosPath);
  if (!host) return kDeviceUnavailable;
  struct stat st;
  if (::stat(host->c_str(), &st) != 0) return errnoToRuntimeError(errno, true, *host);
  const mode_t mode = withWriteBit(st.st_mode, (attributes & kDosReadOnly) != 0);
  if (mode != (st.st_mode & 07777) && ::chmod(host->c_str(), mode) != 0)
    return errnoToRuntimeError(errno, true, *host);
  return 0;
}

int renameFile(const DriveTable& drives, const std::string& from, const std::string& to) {
  const std::optional<std::string> a = drives.toHost(from);
  const std::optional<std::string> b = drives.toHost(to);
  if (!a || !b) return kDeviceUnavailable;
  struct stat st;
  if (::lstat(a->c_str(), &st) != 0) return errnoToRuntimeError(errno, true, *a);
  // Two spellings of the same name are one file: that is a change of case.
  if (*a != *b && ::lstat(b->c_str(), &st) == 0) return kFileExists;
  if (drives.io().rename(a->c_str(), b->c_str()) != 0) return errnoToRuntimeError(errno, true, *b);
  return 0;
}

int deleteFile(const DriveTable& drives, const std::string& dosPath) {
  const std::optional<std::string> host = drives.toHost(dosPath);
  if (!host) return kDeviceUnavailable;
  if (::unlink(host->c_str()) != 0) return errnoToRuntimeError(errno, true, *host);
  return 0;
}

}  // namespace orv

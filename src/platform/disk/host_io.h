// The host calls of the file services, with a test seam: a test can make
// any open, read, write, flush, rename or close fail with an errno of its
// choice, to prove that no failure costs text. Nothing else sets it.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

namespace orv {

enum class HostCall { Open, Read, Write, Flush, Rename, Close };

// Asked before every such call; returns 0 to let it run, or the errno the
// call is to fail with.
using FaultInjector = std::function<int(HostCall)>;
// What an injector returns to make a write take nothing and return 0, as a
// device or pipe may.
inline constexpr int kWriteTakesNothing = -1;

class HostIo {
 public:
  explicit HostIo(const FaultInjector* inject = nullptr) : inject_(inject) {}

  int open(const char* path, int flags, mode_t mode = 0) const {
    if (failed(HostCall::Open)) return -1;
    return ::open(path, flags, mode);
  }
  ssize_t read(int fd, void* buf, size_t n) const {
    if (failed(HostCall::Read)) return -1;
    return ::read(fd, buf, n);
  }
  ssize_t write(int fd, const void* buf, size_t n) const {
    if (ssize_t r = 0; writeFault(r)) return r;
    return ::write(fd, buf, n);
  }
  ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) const {
    if (ssize_t r = 0; writeFault(r)) return r;
    return ::pwrite(fd, buf, n, at);
  }
  int fsync(int fd) const {
    if (failed(HostCall::Flush)) return -1;
    return ::fsync(fd);
  }
  // The data and the length, not the times: what a journal needs.
  int fdatasync(int fd) const {
    if (failed(HostCall::Flush)) return -1;
    return ::fdatasync(fd);
  }
  int rename(const char* from, const char* to) const {
    if (failed(HostCall::Rename)) return -1;
    return ::rename(from, to);
  }
  // A close that fails still gives the descriptor back, as on Linux.
  int close(int fd) const {
    const int injected = inject_ && *inject_ ? (*inject_)(HostCall::Close) : 0;
    const int r = ::close(fd);
    if (injected) {
      errno = injected;
      return -1;
    }
    return r;
  }

 private:
  const FaultInjector* inject_;

  // True when the write is not to run, with what it returns: -1 and errno,
  // or 0 for a write that takes nothing.
  bool writeFault(ssize_t& result) const {
    if (!inject_ || !*inject_) return false;
    const int err = (*inject_)(HostCall::Write);
    if (err == 0) return false;
    result = err == kWriteTakesNothing ? 0 : -1;
    if (result < 0) errno = err;
    return true;
  }

  bool failed(HostCall call) const {
    if (!inject_ || !*inject_) return false;
    const int err = (*inject_)(call);
    if (err == 0) return false;
    errno = err;
    return true;
  }
};

}  // namespace orv

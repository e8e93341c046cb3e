#include "platform/printer/printer_port.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/machine/cp437.h"
#include "platform/machine/path_search.h"

extern char** environ;

namespace orv {

namespace {

using Clock = std::chrono::steady_clock;

// The program a command names; empty when none.
std::string findProgram(const std::string& name, const std::string& pathVariable) {
  return findOnSearchPath(name, pathVariable).value_or(std::string());
}

int remainingMs(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// What a CP437 printer gets for a character without a CP437 code.
char printerSubstitute(char32_t ch) {
  switch (ch) {
    case U'\u201C': case U'\u201D': case U'\u201E': case U'\u201F': case U'\u2033': return '"';
    case U'\u2018': case U'\u2019': case U'\u201A': case U'\u201B': case U'\u2032': return '\'';
    case U'\u2010': case U'\u2011': case U'\u2012': case U'\u2013': case U'\u2014': case U'\u2015':
    case U'\u2212': return '-';
    case U'\u2026': return '.';
    case U'\u2039': return '<';
    case U'\u203A': return '>';
    case U'\u202F': case U'\u2007': case U'\u2009': return ' ';
    default: return '?';
  }
}

}  // namespace

std::vector<std::string> splitCommand(const std::string& command) {
  std::vector<std::string> args;
  std::string cur;
  bool inArg = false;
  char quote = 0;
  for (char c : command) {
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        cur += c;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      inArg = true;
    } else if (c == ' ' || c == '\t') {
      if (inArg) args.push_back(cur);
      cur.clear();
      inArg = false;
    } else {
      cur += c;
      inArg = true;
    }
  }
  if (inArg) args.push_back(cur);
  return args;
}

PrinterJob::PrinterJob(const Machine& machine, PrinterOptions options)
    : machine_(machine), options_(std::move(options)) {}

PrinterJob::~PrinterJob() {
  // Unwinding (a lost terminal during a pause): what was printed stays.
  if (kind_ != Kind::None) drop();
}

int PrinterJob::open(int port, const std::string& title) {
  if (kind_ != Kind::None) drop();
  if (port < 1 || port > 3) return kPrinterNotAvailable;
  const std::string target = machine_.getenv("ORVELLED_LPT" + std::to_string(port));
  std::string path = machine_.getenv("PATH");
  if (path.empty()) path = kSearchPathWhenUnset;
  // A reader that goes away must give an error, not end the editor.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigpipeSaved_ = ::sigaction(SIGPIPE, &ignore, &oldSigpipe_) == 0;

  if (target.empty()) {
    if (port != 1) return fail(kPrinterNotAvailable);
    program_ = findProgram(options_.spooler, path);
    if (program_.empty()) return fail(kPrinterNotAvailable);
    args_ = {options_.spooler, "-s", "-t", title.empty() ? std::string("ORVELL-EDT") : title};
    spooled_.clear();
    kind_ = Kind::Spooler;
    return 0;
  }

  if (target[0] == '|') {
    args_ = splitCommand(target.substr(1));
    program_ = args_.empty() ? std::string() : findProgram(args_[0], path);
    if (program_.empty()) return fail(kPrinterNotAvailable);
    kind_ = Kind::Command;
    const int err = startProcess(program_, args_);
    if (err != 0) kind_ = Kind::None;
    return err != 0 ? fail(err) : 0;
  }

  // O_NONBLOCK: a printer that is off, or a FIFO nobody reads, must not
  // block the open; writes then wait with a timeout.
  struct stat st;
  existed_ = ::stat(target.c_str(), &st) == 0;
  fd_ = machine_.drives.io().open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                                  0666);
  if (fd_ < 0) return fail(kPrinterNotAvailable);
  regularFile_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  target_ = target;
  sizeBefore_ = regularFile_ ? st.st_size : 0;
  kind_ = Kind::Path;
  // A printer takes a NUL as the test that it is there; in a file it would
  // only be a stray byte before the text.
  if (::fstat(fd_, &st) == 0 && S_ISCHR(st.st_mode)) {
    const int err = writeAll(std::string_view("\0", 1));
    if (err != 0) {
      abandon();
      return err;
    }
  }
  return 0;
}

int PrinterJob::write(std::string_view bytes) {
  switch (kind_) {
    case Kind::None: return kPrinterNotAvailable;
    case Kind::Spooler: spooled_ += cp437ToUtf8(std::string(bytes)); return 0;
    default: return writeAll(bytes);
  }
}

int PrinterJob::writeText(std::u32string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char32_t ch : text) {
    if (kind_ == Kind::Spooler) {
      if (ch != 0) bytes += encodeUtf8(ch);
    } else if (ch < 0x80) {
      bytes += static_cast<char>(ch);
    } else {
      const std::optional<uint8_t> code = unicodeToCp437(ch);
      bytes += code ? static_cast<char>(*code) : printerSubstitute(ch);
    }
  }
  switch (kind_) {
    case Kind::None: return kPrinterNotAvailable;
    case Kind::Spooler: spooled_ += bytes; return 0;
    default: return writeAll(bytes);
  }
}

int PrinterJob::finish() {
  int err = 0;
  switch (kind_) {
    case Kind::None: return kPrinterNotAvailable;
    case Kind::Path:
      if (machine_.drives.io().close(fd_) != 0 && errno != EINTR) err = mapWriteError(errno);
      fd_ = -1;
      // What did reach the file may not be all of it: take the run back.
      if (err != 0) takeBack();
      break;
    case Kind::Command:
      closeFd();
      err = waitForChild();
      break;
    case Kind::Spooler:
      err = startProcess(program_, args_);
      if (err == 0) err = writeAll(spooled_);
      closeFd();
      if (err == 0) {
        err = waitForChild();
      } else if (child_ > 0) {
        // A job cut short must not be printed.
        ::kill(child_, SIGKILL);
        waitForChild();
      }
      spooled_.clear();
      break;
  }
  kind_ = Kind::None;
  restoreSigpipe();
  return err;
}

void PrinterJob::abandon() {
  if (kind_ == Kind::Path) takeBack();
  drop();
}

// A file target holds what it held before a failed run, not the first part
// of it; one the run made goes again.
void PrinterJob::takeBack() {
  if (!regularFile_) return;
  if (!existed_) {
    (void)::unlink(target_.c_str());
    return;
  }
  // As far as it goes: the run has failed already and says so. (A result
  // kept in a variable, since the checked C library will not have a cast
  // to void ignore it.)
  const int cut = fd_ >= 0 ? ::ftruncate(fd_, sizeBefore_) : ::truncate(target_.c_str(), sizeBefore_);
  static_cast<void>(cut);
}

void PrinterJob::drop() {
  closeFd();
  if (child_ > 0) {
    ::kill(child_, SIGKILL);
    waitForChild();
  }
  spooled_.clear();
  kind_ = Kind::None;
  restoreSigpipe();
}

int PrinterJob::startProcess(const std::string& program, const std::vector<std::string>& args) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return kPrinterNotReady;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  // Its messages would land in the middle of the editor's screen.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // Its own process group: keys and hang-ups of the terminal are the editor's.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    return kPrinterNotAvailable;
  }
  child_ = pid;
  fd_ = fds[1];
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  return 0;
}

int PrinterJob::writeAll(std::string_view bytes) {
  if (fd_ < 0) return kPrinterNotAvailable;
  auto deadline = Clock::now() + std::chrono::milliseconds(options_.timeoutMs);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = machine_.drives.io().write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      deadline = Clock::now() + std::chrono::milliseconds(options_.timeoutMs);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return mapWriteError(errno);
    struct pollfd p {fd_, POLLOUT, 0};
    const int left = remainingMs(deadline);
    if (left == 0) return kPrinterNotReady;
    const int r = ::poll(&p, 1, left);
    if (r == 0) return kPrinterNotReady;
    if (r < 0 && errno != EINTR) return kPrinterNotReady;
    if (r > 0 && (p.revents & (POLLERR | POLLHUP)) && !(p.revents & POLLOUT)) return kPrinterNotReady;
  }
  return 0;
}

int PrinterJob::waitForChild() {
  if (child_ <= 0) return 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(options_.timeoutMs);
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child_, 0));
  int status = 0;
  for (;;) {
    const pid_t r = ::waitpid(child_, &status, WNOHANG);
    if (r == child_) break;
    if (r < 0 && errno != EINTR) {
      status = -1;
      break;
    }
    const int left = remainingMs(deadline);
    if (left == 0) {
      // It neither reads nor ends: give up on it.
      ::kill(child_, SIGKILL);
      ::waitpid(child_, &status, 0);
      status = -1;
      break;
    }
    if (pidfd >= 0) {
      struct pollfd p {pidfd, POLLIN, 0};
      ::poll(&p, 1, left);
    } else {
      ::poll(nullptr, 0, left < 10 ? left : 10);
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  child_ = -1;
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : kPrinterNotReady;
}

int PrinterJob::mapWriteError(int err) const {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return regularFile_ ? kPrinterDiskFull : kPrinterPaperOut;
    case EIO: return kPrinterDeviceFault;
    case ENXIO:
    case ENODEV: return kPrinterNotAvailable;
    default: return kPrinterNotReady;
  }
}

void PrinterJob::closeFd() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int PrinterJob::fail(int err) {
  restoreSigpipe();
  return err;
}

void PrinterJob::restoreSigpipe() {
  if (sigpipeSaved_) ::sigaction(SIGPIPE, &oldSigpipe_, nullptr);
  sigpipeSaved_ = false;
}

}  // namespace orv

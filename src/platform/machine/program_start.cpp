#include "platform/machine/program_start.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/machine/path_search.h"

namespace orv {

namespace {

std::optional<std::string> findIn(const std::string& dir, const std::string& name) {
  const std::string base = dir.empty() ? "." : dir;
  const std::string exact = base + "/" + name;
  if (isExecutableFile(exact)) return exact;
  DIR* d = opendir(base.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0 && isExecutableFile(base + "/" + e->d_name)) {
      found = base + "/" + e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

std::optional<std::string> findProgram(const std::string& name, const std::string& hostDir,
                                       const std::string& searchPath) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') == std::string::npos)
    if (auto p = findIn(hostDir, name)) return p;
  return findOnSearchPath(name, searchPath, hostDir);
}

ProgramResult runProgram(const std::string& path, const std::vector<std::string>& args,
                         const std::string& workDir) {
  ProgramResult result;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  if (argv.empty()) argv.push_back(const_cast<char*>(path.c_str()));
  argv.push_back(nullptr);
  // The child reports a failed exec through a pipe that a successful exec
  // closes.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return result;
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  const pid_t pid = fork();
  if (pid == 0) {
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    close(report[0]);
    if (!workDir.empty() && chdir(workDir.c_str()) != 0) {
      const int err = errno;
      if (write(report[1], &err, sizeof err) < 0) {
      }
      _exit(127);
    }
    execv(path.c_str(), argv.data());
    const int err = errno;
    if (write(report[1], &err, sizeof err) < 0) {
    }
    _exit(127);
  }
  close(report[1]);
  if (pid > 0) {
    int err = 0;
    ssize_t n;
    do n = read(report[0], &err, sizeof err);
    while (n < 0 && errno == EINTR);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.started = n == 0;
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
  }
  close(report[0]);
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return result;
}

void waitForAnyKey() {
  std::fflush(stdout);
  termios saved {};
  const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (tty) {
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  char c;
  while (read(STDIN_FILENO, &c, 1) < 0 && errno == EINTR) {
  }
  if (tty) {
    // A key may be several bytes (Right is ESC [ C, F1 ESC O P): the rest
    // of it, and of keys pressed with it, must not reach the program that
    // reads the terminal next, as text. The bytes of a key come together.
    constexpr int kQuietMs = 50;
    constexpr int kLongestMs = 1000;
    char rest[256];
    for (int waited = 0; waited < kLongestMs; waited += kQuietMs) {
      pollfd in{STDIN_FILENO, POLLIN, 0};
      const int ready = ::poll(&in, 1, kQuietMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || !(in.revents & POLLIN)) break;
      if (read(STDIN_FILENO, rest, sizeof rest) <= 0) break;
    }
    tcflush(STDIN_FILENO, TCIFLUSH);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  }
}

void clearTerminal() {
  if (isatty(STDOUT_FILENO)) std::fputs("\x1B[H\x1B[2J", stdout);
  std::fflush(stdout);
}

}  // namespace orv

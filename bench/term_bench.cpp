// Drives the editor in an 80 x 25 pseudo-terminal and reports what the
// terminal backend costs: time to the first idle screen, and the bytes sent
// to the terminal for a typed character and for a cursor move.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The program directory of the source tree this benchmark was built from.
std::string programDir() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "data").string();
}

class Editor {
 public:
  explicit Editor(const std::string& workDir, const char* document = nullptr) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    started_ = Clock::now();
    pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
    if (pid_ < 0) {
      std::perror("forkpty");
      std::exit(1);
    }
    if (pid_ == 0) {
      if (chdir(workDir.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("LC_ALL");
      unsetenv("NO_COLOR");
      unsetenv("ORVELLED_KEYLOG");
      if (!getenv("ORVELLED")) setenv("ORVELLED", programDir().c_str(), 1);
      execl(ORV_BINARY, ORV_BINARY, document, static_cast<char*>(nullptr));
      _exit(127);
    }
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }

  ~Editor() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      int st = 0;
      waitpid(pid_, &st, 0);
    }
    close(fd_);
  }

  // Reads for up to ms; returns whether anything came.
  bool pump(int ms) {
    pollfd p{fd_, POLLIN, 0};
    bool got = false;
    if (::poll(&p, 1, ms) > 0) {
      char buf[8192];
      ssize_t n;
      while ((n = read(fd_, buf, sizeof buf)) > 0) {
        out_.append(buf, static_cast<size_t>(n));
        lastOutput_ = Clock::now();
        if (!firstOutputSeen_) {
          firstOutputSeen_ = true;
          firstOutput_ = lastOutput_;
        }
        got = true;
      }
    }
    return got;
  }

  // Waits until nothing came for quietMs (at most timeoutMs).
  bool waitQuiet(int quietMs, int timeoutMs) {
    const auto start = Clock::now();
    auto last = Clock::now();
    while (msBetween(start, Clock::now()) < timeoutMs) {
      if (pump(2))
        last = Clock::now();
      else if (msBetween(last, Clock::now()) >= quietMs)
        return true;
    }
    return false;
  }

  bool waitFor(const std::string& text, int timeoutMs) {
    const auto start = Clock::now();
    while (out_.find(text) == std::string::npos) {
      if (msBetween(start, Clock::now()) > timeoutMs) return false;
      pump(5);
    }
    return true;
  }

  void send(const std::string& bytes) {
    ssize_t n = write(fd_, bytes.data(), bytes.size());
    (void)n;
  }

  // Bytes the editor sent in answer to one key, and the time to the first.
  struct Reply {
    size_t bytes;
    double firstByteMs;
  };
  Reply answer(const std::string& key) {
    const size_t mark = out_.size();
    firstOutputSeen_ = false;
    const auto sent = Clock::now();
    send(key);
    waitQuiet(30, 2000);
    return {out_.size() - mark, firstOutputSeen_ ? msBetween(sent, firstOutput_) : -1.0};
  }

  // Alt+X; a question whether to save the typed text is answered with N.
  void quit() {
    send("\x1bx");
    for (int i = 0; i < 200; ++i) {
      if (i == 30) send("N");
      pump(10);
      int st = 0;
      if (waitpid(pid_, &st, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
    }
  }

  Clock::time_point started() const { return started_; }
  Clock::time_point lastOutput() const { return lastOutput_; }
  size_t outputSize() const { return out_.size(); }

 private:
  int fd_ = -1;
  pid_t pid_ = -1;
  std::string out_;
  Clock::time_point started_, lastOutput_, firstOutput_;
  bool firstOutputSeen_ = false;
};

struct Stats {
  double min, median, max, mean;
};

Stats statsOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  return {v.front(), v[v.size() / 2], v.back(), sum / static_cast<double>(v.size())};
}

void row(const char* what, const Stats& s, const char* unit) {
  std::printf("%-34s %9.1f %9.1f %9.1f %9.1f  %s\n", what, s.min, s.median, s.max, s.mean, unit);
}

}  // namespace

int main(int argc, char** argv) {
  // Start-up times scatter by a millisecond or more; fifteen runs give a
  // median that holds still.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const int keys = 20;
  const std::string work = bench::makeScratchDirectory("bench").string();

  std::vector<double> startup, startupBytes, typedBytes, typedLatency, moveBytes, moveLatency;
  for (int run = 0; run < runs; ++run) {
    Editor ed(work);
    // The last key-line label, then quiet: the first idle screen.
    if (!ed.waitFor("Ende", 5000) || !ed.waitQuiet(30, 5000)) {
      std::fprintf(stderr, "the editor did not come up\n");
      return 1;
    }
    startup.push_back(msBetween(ed.started(), ed.lastOutput()));
    startupBytes.push_back(static_cast<double>(ed.outputSize()));

    // A typed character changes four cells: itself, the column in the
    // status line and the two of the ruler marker. At the least that is 42
    // bytes: 6 for the glyphs, 22 for two foreground changes (three looks
    // on one background, one of them still set), 14 to position.
    for (int i = 0; i < keys; ++i) {
      auto r = ed.answer(std::string(1, static_cast<char>('a' + i % 26)));
      typedBytes.push_back(static_cast<double>(r.bytes));
      if (r.firstByteMs >= 0) typedLatency.push_back(r.firstByteMs);
    }
    // Cursor left through the typed text: moves inside the window.
    for (int i = 0; i < keys; ++i) {
      auto r = ed.answer("\x1bOD");
      moveBytes.push_back(static_cast<double>(r.bytes));
      if (r.firstByteMs >= 0) moveLatency.push_back(r.firstByteMs);
    }
    ed.quit();
  }

  // A letter of short paragraphs: what the one-line scroll and the line
  // commands in the middle of a text cost.
  {
    std::string text;
    for (int line = 1; line <= 400; ++line)
      text += line % 7 == 0 ? std::string("\r\n")
                            : "Zeile " + std::to_string(line) + ": Sehr geehrte Damen und Herren, wir danken\r\n";
    std::FILE* f = std::fopen((work + "/BRIEF.TXT").c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  std::vector<double> scrollBytes, pageBytes, enterBytes, deleteLineBytes, joinBytes, midTypedBytes;
  for (int run = 0; run < runs; ++run) {
    Editor ed(work, "BRIEF.TXT");
    if (!ed.waitFor("Ende", 5000) || !ed.waitQuiet(30, 5000)) {
      std::fprintf(stderr, "the editor did not come up with BRIEF.TXT\n");
      return 1;
    }
    // To the bottom row, then one line further: the window scrolls a line.
    for (int i = 0; i < 19; ++i) ed.answer("\x1bOB");
    for (int i = 0; i < keys; ++i) scrollBytes.push_back(static_cast<double>(ed.answer("\x1bOB").bytes));
    for (int i = 0; i < 3; ++i) pageBytes.push_back(static_cast<double>(ed.answer("\x1b[6~").bytes));
    // Ten rows up, into the middle of the window, and into a line.
    for (int i = 0; i < 10; ++i) ed.answer("\x1bOA");
    for (int i = 0; i < 12; ++i) ed.answer("\x1bOC");
    for (int i = 0; i < keys; ++i) midTypedBytes.push_back(static_cast<double>(ed.answer("x").bytes));
    for (int i = 0; i < keys; ++i) {
      enterBytes.push_back(static_cast<double>(ed.answer("\r").bytes));
      joinBytes.push_back(static_cast<double>(ed.answer("\x7f").bytes));
    }
    for (int i = 0; i < keys; ++i) deleteLineBytes.push_back(static_cast<double>(ed.answer("\x19").bytes));
    ed.quit();
  }

  std::printf("ORVELL-EDT in an 80 x 25 xterm-256color pty, %d runs, %d keys each\n\n", runs, keys);
  std::printf("%-34s %9s %9s %9s %9s\n", "", "min", "median", "max", "mean");
  row("start-up to first idle screen", statsOf(startup), "ms");
  row("bytes written until idle", statsOf(startupBytes), "bytes");
  row("bytes per typed character", statsOf(typedBytes), "bytes");
  if (!typedLatency.empty()) row("typed character, first byte after", statsOf(typedLatency), "ms");
  row("bytes per cursor move", statsOf(moveBytes), "bytes");
  if (!moveLatency.empty()) row("cursor move, first byte after", statsOf(moveLatency), "ms");
  row("bytes per one-line scroll", statsOf(scrollBytes), "bytes");
  row("bytes per page (PgDn)", statsOf(pageBytes), "bytes");
  row("bytes per letter in mid-line", statsOf(midTypedBytes), "bytes");
  row("bytes per Enter in mid-text", statsOf(enterBytes), "bytes");
  row("bytes per join (Backspace)", statsOf(joinBytes), "bytes");
  row("bytes per deleted line", statsOf(deleteLineBytes), "bytes");
  std::filesystem::remove_all(work);
  return 0;
}

// ORVELL-EDT beside the terminal editors its users know, in one run on the
// same machine and the same 80 x 25 pseudo-terminal: time to the first idle
// screen without a file and with a 100 MB document, and the peak memory with
// that document open. A peer that is not installed is skipped.
//
// Idle means: no output and no CPU time for 150 ms; the time reported is
// that of the last output. Usage: compare [runs] (default 5, median shown;
// five starts without a document in each run).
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
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench_document.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point a, Clock::time_point b = Clock::now()) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

long cpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = s.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(s.substr(close + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> f; ++i) {
    if (i == 14) utime = std::atol(f.c_str());
    if (i == 15) stime = std::atol(f.c_str());
  }
  return utime + stime;
}

long peakKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

struct Result {
  double ms = -1;
  double mib = -1;
};

// Starts argv in a pty and waits for the first idle screen.
Result measure(const std::vector<std::string>& argv, const std::string& dir, const std::string& programDir) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int fd = -1;
  const auto start = Clock::now();
  pid_t pid = forkpty(&fd, nullptr, nullptr, &ws);
  if (pid < 0) return {};
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("ORVELLED", programDir.c_str(), 1);
    setenv("HOME", dir.c_str(), 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  Clock::time_point lastOut = start, lastCpu = start;
  long ticks = cpuTicks(pid);
  bool any = false;
  Result r;
  while (msSince(start) < 30000) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5) > 0) {
      char buf[65536];
      ssize_t n;
      while ((n = read(fd, buf, sizeof buf)) > 0) {
        lastOut = Clock::now();
        any = true;
        // Answer a cursor position or device attributes query, as a
        // terminal would, so that no editor waits for one.
        std::string chunk(buf, static_cast<size_t>(n));
        if (getenv("COMPARE_DEBUG")) std::fprintf(stderr, "%.1f ms: %zd bytes\n", msSince(start), n);
        if (chunk.find("\x1b[6n") != std::string::npos) (void)!write(fd, "\x1b[1;1R", 6);
        if (chunk.find("\x1b[c") != std::string::npos) (void)!write(fd, "\x1b[?62;22c", 9);
      }
    }
    const long t = cpuTicks(pid);
    if (t != ticks) {
      ticks = t;
      lastCpu = Clock::now();
    }
    if (any && msSince(lastOut) > 150 && msSince(lastCpu) > 150) {
      r.ms = msSince(start, lastOut);
      r.mib = static_cast<double>(peakKiB(pid)) / 1024.0;
      break;
    }
  }
  kill(pid, SIGKILL);
  int st = 0;
  waitpid(pid, &st, 0);
  close(fd);
  // A killed editor leaves lock and swap files (nano's lock has the name of
  // vim's swap file), which would make the next one ask about them.
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename() != "big.txt") fs::remove_all(e.path());
  return r;
}

bool installed(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0;
  const char* path = getenv("PATH");
  std::istringstream dirs(path ? path : "");
  std::string d;
  while (std::getline(dirs, d, ':'))
    if (access((d + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

// 1.5 million CR LF lines of 65.8 characters on average, none longer than 78.
void makeDocument(const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  bench::writeBenchDocument(out, {1500000, 54, 25, 0});
}

// The value below which a quarter of the samples lie.
double lowerQuartile(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[(v.size() - 1) / 4];
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path work = bench::makeScratchDirectory("compare");
  const fs::path doc = work / "big.txt";
  makeDocument(doc);
  const double docMiB = static_cast<double>(fs::file_size(doc)) / (1024.0 * 1024.0);
  const std::string programDir = (fs::path(__FILE__).parent_path().parent_path() / "data").string();

  struct Peer {
    std::string name;
    std::vector<std::string> argv;
  };
  const std::vector<Peer> peers = {
      {"ORVELL-EDT", {ORV_BINARY}}, {"nano", {"nano"}}, {"dte", {"dte"}},
      {"ne", {"ne"}},               {"vim", {"vim", "--clean"}},
  };
  struct Row {
    std::string name;
    double start, startQuarter, open, mib;
  };
  // COMPARE_ONLY=name measures that editor alone (a quicker loop while working on one figure).
  const char* only = getenv("COMPARE_ONLY");
  std::vector<const Peer*> present;
  for (const Peer& p : peers) {
    if (only && p.name != only) continue;
    if (!installed(p.argv[0])) {
      std::printf("%-11s not installed, skipped\n", p.name.c_str());
      continue;
    }
    present.push_back(&p);
  }
  auto withDocument = [&](const Peer& p) {
    auto args = p.argv;
    args.push_back(doc.string());
    return args;
  };
  double load[3] = {-1, -1, -1};
  getloadavg(load, 3);
  const double loadBefore = load[0];
  // Each editor opens the document once untimed, so that none pays for
  // coming first after the file was written; then the runs go round the
  // editors in turn, so that a change in the machine's load falls on all.
  for (const Peer* p : present) measure(withDocument(*p), work.string(), programDir);
  std::vector<std::vector<double>> start(present.size()), open(present.size()), mib(present.size());
  // A start takes two or three milliseconds, so one pause of the scheduler
  // on a busy machine moves it a lot: starts are cheap to repeat, and each
  // round takes several, one editor after the other.
  constexpr int kStartsPerRound = 5;
  for (int i = 0; i < runs; ++i) {
    for (int j = 0; j < kStartsPerRound; ++j)
      for (size_t k = 0; k < present.size(); ++k)
        start[k].push_back(measure(present[k]->argv, work.string(), programDir).ms);
    for (size_t k = 0; k < present.size(); ++k) {
      const Result r = measure(withDocument(*present[k]), work.string(), programDir);
      open[k].push_back(r.ms);
      mib[k].push_back(r.mib);
    }
  }
  std::vector<Row> rows;
  for (size_t k = 0; k < present.size(); ++k)
    rows.push_back({present[k]->name, median(start[k]), lowerQuartile(start[k]), median(open[k]), median(mib[k])});
  getloadavg(load, 3);
  auto best = [&](double Row::*f) {
    double b = 1e18;
    for (size_t i = 1; i < rows.size(); ++i)
      if (rows[i].*f > 0) b = std::min(b, rows[i].*f);
    return b;
  };
  std::printf("\n%d runs each (median; %d starts without a document); document %.1f MiB, 1.5 M CR LF lines; load average %.1f before, %.1f after\n\n",
              runs, runs * kStartsPerRound, docMiB, loadBefore, load[0]);
  // Pauses of a busy machine only ever add to a start, so beside the median
  // the lower quartile shows what the editors themselves take.
  std::printf("| | start-up to first idle screen (lower quartile) | open the document | peak RSS with it open |\n"
              "|---|---|---|---|\n");
  for (const Row& r : rows)
    std::printf("| %s | %.2f ms (%.2f ms) | %.3f s | %.0f MiB (%.2f x) |\n", r.name.c_str(), r.start, r.startQuarter,
                r.open / 1000.0, r.mib, r.mib / docMiB);
  if (!rows.empty() && rows[0].name == "ORVELL-EDT" && rows.size() > 1) {
    std::printf("\nORVELL-EDT against the best peer: start-up %.2f x (lower quartile %.2f x), open %.2f x, memory %.2f x\n",
                rows[0].start / best(&Row::start), rows[0].startQuarter / best(&Row::startQuarter),
                rows[0].open / best(&Row::open), rows[0].mib / best(&Row::mib));
    for (const Row& r : rows)
      if (r.name == "nano" && r.start > 0)
        std::printf("ORVELL-EDT's start-up against nano's: %.2f x (lower quartile %.2f x)\n", rows[0].start / r.start,
                    rows[0].startQuarter / r.startQuarter);
  }
  fs::remove_all(work);
}

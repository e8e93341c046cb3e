// ORVELL-EDT beside the terminal editors its users know, in one run on the
// same machine and the same 80 x 25 pseudo-terminal, all with the same
// 100 MB document and, where they have them, the same keys:
//   - start-up to the first idle screen without a file, opening the
//     document, the peak memory with it open;
//   - the bytes sent to the terminal for a one-line scroll (Down at the
//     bottom row), a letter typed in mid-line, Enter, a join (Backspace at
//     the start of a line), a deleted line, a page (PgDn), in the middle
//     of the text;
//   - replacing all "oi" by "OI" without questions, and a search from the
//     top to the last line for "und" and for "eben" (the body holds
//     neither, so the search reads the whole text; every lowercase letter
//     is one byte in 31 there, so each is a frequent first letter);
//   - opening a 20 MB file that is one line, and a 4 GB file of 60 M lines
//     when the disk and the memory have room for it;
//   - the time from a letter typed in mid-line to its last output, and for
//     ORVELL-EDT the same keys once more with its spelling marks on (every
//     other row runs with them off, as the other editors have none).
// A peer that is not installed is skipped; one without a key for a row
// gets a dash.
//
// Idle means: no output and no CPU time for a while (150 ms for what is
// timed, 50 ms between the keys whose bytes are counted); the time reported
// is that of the last output.
//
// Usage: compare [runs] [--edit-runs N] [--big GB | --no-big]
//   runs        rounds of start-up and opening (default 5; median shown,
//               five starts without a document in each round)
//   --edit-runs rounds of the replace, the searches and the one-line file
//               (default 3)
//   --big       size of the big file in GB (default 4: 60 M lines);
//               --no-big leaves that row out
// COMPARE_ONLY=name measures that editor alone; COMPARE_DEBUG=1 shows the
// output chunks.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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

// A field of /proc/meminfo in bytes, -1 if missing.
double meminfoBytes(const char* field) {
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field)) * 1024.0;
  return -1;
}

constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kGiB = kMiB * 1024.0;

struct Keys {
  std::string down = "\x1bOB", up = "\x1bOA", right = "\x1bOC", pageDown = "\x1b[6~";
  std::string enter = "\r", backspace = "\x7f";
  std::string insertMode, normalMode;  // vim's i and Esc around the typing
  std::string deleteLine;              // empty: no key for it
  // The keys up to the one that starts the work (untimed), and that one.
  std::function<std::string(const std::string&)> searchPrefix;
  std::string searchGo = "\r";
  std::string replacePrefix, replaceGo;  // for "oi" by "OI", everything
  std::string setup;                     // keys typed once after opening
};

struct Peer {
  std::string name;
  std::vector<std::string> argv;
  Keys keys;
};

std::vector<Peer> peerList() {
  std::vector<Peer> peers;
  {
    Peer p{"ORVELL-EDT", {ORV_BINARY}, {}};
    p.keys.deleteLine = "\x19";
    p.keys.searchPrefix = [](const std::string& t) { return "\x11" "f" + t; };
    p.keys.replacePrefix = "\x11" "aoi\rOI\r";
    p.keys.replaceGo = "n";  // no questions
    peers.push_back(p);
  }
  {
    Peer p{"nano", {"nano"}, {}};
    p.keys.deleteLine = "\x0b";
    p.keys.searchPrefix = [](const std::string& t) { return "\x17" + t; };
    p.keys.replacePrefix = "\x1coi\rOI\r";
    p.keys.replaceGo = "a";  // All at the first question
    peers.push_back(p);
  }
  {
    Peer p{"dte", {"dte"}, {}};
    p.keys.deleteLine = "\x18";  // cut the line
    p.keys.searchPrefix = [](const std::string& t) { return "\x06" + t; };
    p.keys.replacePrefix = "\x12-g oi OI";
    p.keys.replaceGo = "\r";
    peers.push_back(p);
  }
  {
    Peer p{"ne", {"ne"}, {}};
    p.keys.deleteLine = "\x19";
    p.keys.searchPrefix = [](const std::string& t) { return "\x06" + t; };
    p.keys.replacePrefix = "\x12oi\rOI\r";
    p.keys.replaceGo = "a";
    peers.push_back(p);
  }
  {
    Peer p{"vim", {"vim", "--clean"}, {}};
    p.keys.insertMode = "i";
    p.keys.normalMode = "\x1b";
    p.keys.deleteLine = "dd";
    // Incremental search would search while the term is typed: off, so
    // that Enter does the search.
    p.keys.setup = ":set noincsearch\r";
    p.keys.searchPrefix = [](const std::string& t) { return "/" + t; };
    p.keys.replacePrefix = ":%s/oi/OI/g";
    p.keys.replaceGo = "\r";
    peers.push_back(p);
  }
  return peers;
}

// The directories an editor runs in: the documents in work, a fresh home
// beside them for each start.
struct Place {
  fs::path work, home;
  std::string programDir;
  std::vector<std::string> keep;  // file names in work that stay
  double dteLimitMiB = 250;

  // A killed editor leaves lock and swap files (nano's lock has the name of
  // vim's swap file), which would make the next one ask about them.
  // The home goes too, with dte's locks and histories.
  void clean() const {
    for (const auto& e : fs::directory_iterator(work))
      if (std::find(keep.begin(), keep.end(), e.path().filename().string()) == keep.end()) fs::remove_all(e.path());
    fs::create_directories(home / ".dte");
    // dte reads its own rc instead of the built-in one: that one first.
    std::ofstream rc(home / ".dte" / "rc");
    rc << "include -b rc\nset filesize-limit " << static_cast<long>(dteLimitMiB) << "\n";
  }
};

class Session {
 public:
  Session(const std::vector<std::string>& argv, const Place& place) : place_(place) {
    place.clean();
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    start_ = Clock::now();
    pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
    if (pid_ < 0) return;
    if (pid_ == 0) {
      if (chdir(place.work.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      unsetenv("LC_ALL");
      unsetenv("ORVELLED_MEM");
      setenv("ORVELLED", place.programDir.c_str(), 1);
      setenv("HOME", place.home.c_str(), 1);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    ticks_ = cpuTicks(pid_);
    lastOut_ = lastCpu_ = start_;
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  ~Session() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      int st = 0;
      waitpid(pid_, &st, 0);
    }
    if (fd_ >= 0) close(fd_);
    place_.clean();
  }

  bool ok() const { return pid_ > 0; }

  // Waits until neither output nor CPU time came for quietMs; false when
  // timeoutMs passed first.
  bool waitIdle(int quietMs, int timeoutMs) {
    const auto from = Clock::now();
    while (msSince(from) < timeoutMs) {
      pump(5);
      const long t = cpuTicks(pid_);
      if (t < 0) return false;  // gone
      if (t != ticks_) {
        ticks_ = t;
        lastCpu_ = Clock::now();
      }
      if (any_ && msSince(lastOut_) > quietMs && msSince(lastCpu_) > quietMs) return true;
    }
    return false;
  }

  void send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else {
        pump(1);  // the pty's input is full: let the editor read
      }
    }
  }

  // Sends keys and waits for the idle screen: the bytes that came, and the
  // time from the keys to the last of them (-1 when nothing came).
  struct Reply {
    size_t bytes = 0;
    double ms = -1;
  };
  Reply press(const std::string& keys, int quietMs = 50, int timeoutMs = 120000) {
    const size_t mark = out_.size();
    const auto sent = Clock::now();
    lastOut_ = lastCpu_ = sent;
    send(keys);
    waitIdle(quietMs, timeoutMs);
    Reply r;
    r.bytes = out_.size() - mark;
    if (const char* dump = getenv("COMPARE_DUMP")) dumpKey(dump, keys, out_.substr(mark));
    if (r.bytes > 0) r.ms = msSince(sent, lastOut_);
    return r;
  }

  double msToLastOutput() const { return msSince(start_, lastOut_); }
  double peakMiB() const { return static_cast<double>(peakKiB(pid_)) / 1024.0; }
  bool saw(const std::string& text) const { return out_.find(text) != std::string::npos; }

 private:
  // COMPARE_DUMP=file: each key and the bytes that came for it, escaped,
  // to see which controls an editor spends them on.
  static void dumpKey(const char* file, const std::string& keys, const std::string& out) {
    auto escaped = [](const std::string& s) {
      std::string e;
      for (const unsigned char c : s) {
        char buf[8];
        if (c == 0x1b) e += "\\e";
        else if (c < 0x20 || c == 0x7f) std::snprintf(buf, sizeof buf, "\\x%02x", c), e += buf;
        else e += static_cast<char>(c);
      }
      return e;
    };
    std::ofstream log(file, std::ios::app);
    log << escaped(keys) << " -> " << out.size() << ": " << escaped(out) << "\n";
  }

  void pump(int ms) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd_, buf, sizeof buf)) > 0) {
      lastOut_ = Clock::now();
      any_ = true;
      const std::string chunk(buf, static_cast<size_t>(n));
      if (getenv("COMPARE_DEBUG")) std::fprintf(stderr, "%.1f ms: %zd bytes\n", msSince(start_), n);
      out_ += chunk;
      // Answer a cursor position or device attributes query, as a
      // terminal would, so that no editor waits for one.
      if (chunk.find("\x1b[6n") != std::string::npos) (void)!write(fd_, "\x1b[1;1R", 6);
      if (chunk.find("\x1b[c") != std::string::npos) (void)!write(fd_, "\x1b[?62;22c", 9);
    }
  }

  const Place& place_;
  int fd_ = -1;
  pid_t pid_ = -1;
  long ticks_ = 0;
  bool any_ = false;  // output came since the start
  std::string out_;
  Clock::time_point start_, lastOut_, lastCpu_;
};

struct Opened {
  double ms = -1;
  double mib = -1;
  bool tooLong = false;  // ORVELL-EDT said the text does not fit
};

// Starts an editor and waits for its first idle screen.
Opened openFile(const std::vector<std::string>& argv, const Place& place, int timeoutMs = 60000) {
  Session s(argv, place);
  Opened r;
  if (!s.ok()) return r;
  // Without the first output the editor has not begun.
  if (!s.waitIdle(150, timeoutMs) || s.msToLastOutput() <= 0) return r;
  r.ms = s.msToLastOutput();
  r.mib = s.peakMiB();
  r.tooLong = s.saw("zu lang");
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

// Replaces every `what` in text by `by` (as long), so that the searched
// terms occur on the last line only.
void breakUp(std::string& text, const std::string& what, const std::string& by) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + by.size()))
    text.replace(at, what.size(), by);
}

size_t countOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

constexpr const char* kTerms[] = {"und", "eben"};
constexpr const char* kLastLine = "hier steht am ende und eben nichts\r\n";

// 1.5 million CR LF lines of 65.8 characters on average, none longer than
// 78, without the search terms, then the line that has them. Returns the
// lengths of the first 100 lines and the number of "oi" in it.
std::vector<size_t> makeDocument(const fs::path& path, size_t& oi) {
  std::ostringstream gen;
  bench::writeBenchDocument(gen, {1500000, 54, 25, 0});
  std::string text = std::move(gen).str();
  breakUp(text, "und", "unf");
  breakUp(text, "eben", "ebxn");
  text += kLastLine;
  oi = countOf(text, "oi");
  std::vector<size_t> lengths;
  for (size_t at = 0; lengths.size() < 100;) {
    const size_t end = text.find("\r\n", at);
    lengths.push_back(end - at);
    at = end + 2;
  }
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  return lengths;
}

// One line of random words, 20 MB, with its CR LF.
void makeOneLine(const fs::path& path, size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  bench::writeBenchDocument(out, {1, bytes - 2, 1, 0});
}

// Reads a file through once, so that it is in the page cache as far as
// the memory lets it be.
void readThrough(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> buf(size_t{1} << 20);
  while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) {
  }
}

double lowerQuartile(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[(v.size() - 1) / 4];
}

double median(std::vector<double> v) {
  v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

// The bytes of each key of a row, and the time of each letter to its last
// output; the median is shown.
struct Bytes {
  std::vector<double> scroll, letter, enter, join, deleted, page;
  std::vector<double> letterMs;
};

// One session in the document: the cursor goes to the bottom row and on,
// then up into the middle of the window to a line short enough for the
// letters, where the typing, the Enters and joins and the deleted lines
// happen, and last three pages down.
Bytes countBytes(const Peer& p, const fs::path& doc, const Place& place, int targetLine, int letters) {
  constexpr int kRepeats = 20;
  Bytes b;
  auto argv = p.argv;
  argv.push_back(doc.string());
  Session s(argv, place);
  if (!s.ok() || !s.waitIdle(150, 60000)) return b;
  const Keys& k = p.keys;
  if (!k.setup.empty()) s.press(k.setup);
  // Down to line 31 reaches the bottom row in all of them (at most 24 rows
  // of text); twenty more scroll, and the cursor is on line 51.
  for (int i = 0; i < 30; ++i) s.press(k.down);
  for (int i = 0; i < kRepeats; ++i) b.scroll.push_back(static_cast<double>(s.press(k.down).bytes));
  for (int i = 51; i > targetLine; --i) s.press(k.up);
  for (int i = 0; i < 12; ++i) s.press(k.right);
  if (!k.insertMode.empty()) s.press(k.insertMode);
  for (int i = 0; i < letters; ++i) {
    const Session::Reply r = s.press(std::string(1, 'x'));
    b.letter.push_back(static_cast<double>(r.bytes));
    b.letterMs.push_back(r.ms);
  }
  for (int i = 0; i < kRepeats; ++i) {
    b.enter.push_back(static_cast<double>(s.press(k.enter).bytes));
    b.join.push_back(static_cast<double>(s.press(k.backspace).bytes));
  }
  if (!k.normalMode.empty()) s.press(k.normalMode, 150);
  if (!k.deleteLine.empty())
    for (int i = 0; i < kRepeats; ++i) b.deleted.push_back(static_cast<double>(s.press(k.deleteLine).bytes));
  for (int i = 0; i < 3; ++i) b.page.push_back(static_cast<double>(s.press(k.pageDown).bytes));
  return b;
}

// Opens the document, types the keys up to the last untimed, then that
// one: the time from it to the last output before the idle screen.
double timedKeys(const Peer& p, const fs::path& doc, const Place& place, const std::string& prefix,
                 const std::string& go) {
  auto argv = p.argv;
  argv.push_back(doc.string());
  Session s(argv, place);
  if (!s.ok() || !s.waitIdle(150, 60000)) return -1;
  if (!p.keys.setup.empty()) s.press(p.keys.setup, 150);
  s.press(prefix, 150);
  return s.press(go, 150).ms;
}

std::string cell(double v, const char* fmt) {
  if (v < 0) return "\u2014";
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5, editRuns = 3;
  double bigGB = 4;
  bool big = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--edit-runs" && i + 1 < argc) editRuns = std::max(1, std::atoi(argv[++i]));
    else if (a == "--big" && i + 1 < argc) bigGB = std::atof(argv[++i]);
    else if (a == "--no-big") big = false;
    else if (std::isdigit(static_cast<unsigned char>(a[0]))) runs = std::max(1, std::atoi(a.c_str()));
    else {
      std::fprintf(stderr, "usage: compare [runs] [--edit-runs N] [--big GB | --no-big]\n");
      return 2;
    }
  }
  Place place;
  place.work = bench::makeScratchDirectory("compare");
  place.home = place.work / "home";
  // ORVELL-EDT runs in program directories of its own, copies of the
  // shipped files: one with its spelling marks switched off, for the rows
  // all editors have, one with them on.
  const fs::path shipped = fs::path(__FILE__).parent_path().parent_path() / "data";
  auto programDir = [&](const char* name, bool spelling) {
    const fs::path dir = place.work / name;
    fs::create_directories(dir);
    for (const char* f : {"ORVELLED.CFG", "ORVELLED.DOC", "ORVELLED.KAL"}) fs::copy_file(shipped / f, dir / f);
    std::ofstream(dir / ".ORVELLED.RS", std::ios::binary) << (spelling ? "AN\r\n" : "AUS\r\n");
    return dir.string();
  };
  place.programDir = programDir("prog", false);
  place.keep = {"big.txt", "oneline.txt", "huge.txt", "prog", "prog-spelling"};
  Place spellingPlace = place;
  spellingPlace.programDir = programDir("prog-spelling", true);
  const fs::path doc = place.work / "big.txt";
  size_t oiCount = 0;
  const std::vector<size_t> lengths = makeDocument(doc, oiCount);
  const double docBytes = static_cast<double>(fs::file_size(doc));
  const double docMiB = docBytes / kMiB;
  // The typing happens on a line near the middle of every window that has
  // room for the letters without a wrap (the right margin is at 78).
  int targetLine = 41;
  for (int l = 38; l <= 46; ++l)
    if (lengths[static_cast<size_t>(l - 1)] < lengths[static_cast<size_t>(targetLine - 1)]) targetLine = l;
  const int letters = static_cast<int>(std::clamp<size_t>(78 - lengths[static_cast<size_t>(targetLine - 1)], 1, 20));

  const char* only = getenv("COMPARE_ONLY");
  std::vector<Peer> present;
  for (const Peer& p : peerList()) {
    if (only && p.name != only) continue;
    if (!installed(p.argv[0])) {
      std::printf("%-11s not installed, skipped\n", p.name.c_str());
      continue;
    }
    present.push_back(p);
  }
  auto withFile = [](const Peer& p, const fs::path& f) {
    auto args = p.argv;
    args.push_back(f.string());
    return args;
  };
  double load[3] = {-1, -1, -1};
  getloadavg(load, 3);
  const double loadBefore = load[0];
  const size_t n = present.size();

  // Each editor opens the document once untimed, so that none pays for
  // coming first after the file was written; then the runs go round the
  // editors in turn, so that a change in the machine's load falls on all.
  for (const Peer& p : present) openFile(withFile(p, doc), place);
  std::vector<std::vector<double>> start(n), openMs(n), mib(n);
  // A start takes two or three milliseconds, so one pause of the scheduler
  // on a busy machine moves it a lot: starts are cheap to repeat, and each
  // round takes several, one editor after the other.
  constexpr int kStartsPerRound = 5;
  for (int i = 0; i < runs; ++i) {
    for (int j = 0; j < kStartsPerRound; ++j)
      for (size_t k = 0; k < n; ++k) start[k].push_back(openFile(present[k].argv, place).ms);
    for (size_t k = 0; k < n; ++k) {
      const Opened r = openFile(withFile(present[k], doc), place);
      openMs[k].push_back(r.ms);
      mib[k].push_back(r.mib);
    }
  }
  std::fprintf(stderr, "start-up and opening done\n");

  std::vector<Bytes> bytes(n);
  for (size_t k = 0; k < n; ++k) bytes[k] = countBytes(present[k], doc, place, targetLine, letters);
  Bytes spelling;
  if (n > 0 && present[0].name == "ORVELL-EDT") spelling = countBytes(present[0], doc, spellingPlace, targetLine, letters);
  std::fprintf(stderr, "bytes done\n");

  std::vector<std::vector<double>> replaceMs(n), searchMs[2] = {std::vector<std::vector<double>>(n),
                                                                std::vector<std::vector<double>>(n)};
  for (int i = 0; i < editRuns; ++i)
    for (size_t k = 0; k < n; ++k) {
      const Keys& keys = present[k].keys;
      replaceMs[k].push_back(timedKeys(present[k], doc, place, keys.replacePrefix, keys.replaceGo));
      for (int t = 0; t < 2; ++t)
        searchMs[t][k].push_back(timedKeys(present[k], doc, place, keys.searchPrefix(kTerms[t]), keys.searchGo));
    }
  std::fprintf(stderr, "replace and search done\n");

  // The one-line file.
  const fs::path oneLine = place.work / "oneline.txt";
  makeOneLine(oneLine, 20 * 1000 * 1000);
  const double oneBytes = static_cast<double>(fs::file_size(oneLine));
  for (const Peer& p : present) openFile(withFile(p, oneLine), place);
  std::vector<std::vector<double>> oneMs(n), oneMiB(n);
  for (int i = 0; i < editRuns; ++i)
    for (size_t k = 0; k < n; ++k) {
      const Opened r = openFile(withFile(present[k], oneLine), place);
      oneMs[k].push_back(r.ms);
      oneMiB[k].push_back(r.mib);
    }
  fs::remove(oneLine);
  std::fprintf(stderr, "one-line file done\n");

  // The big file: only where the disk has room for it (and some to spare)
  // and each editor only where the memory has room for what it took for
  // the document, in proportion, with a tenth more.
  std::vector<Opened> huge(n);
  std::vector<std::string> hugeWhy(n);
  std::string hugeSkipped;
  // 68 bytes a line on average: 60 M lines make 4 GB.
  const long hugeLines = static_cast<long>(bigGB * 15e6);
  const double hugeBytes = static_cast<double>(hugeLines) * 68.0;
  double hugeSize = hugeBytes;
  if (big) {
    struct statvfs vfs{};
    const double freeDisk =
        statvfs(place.work.c_str(), &vfs) == 0 ? static_cast<double>(vfs.f_bavail) * static_cast<double>(vfs.f_frsize) : 0;
    if (freeDisk < hugeBytes + 2 * kGiB) {
      char buf[200];
      std::snprintf(buf, sizeof buf, "skipped: %.1f GiB free on the disk, %.1f GiB needed", freeDisk / kGiB,
                    (hugeBytes + 2 * kGiB) / kGiB);
      hugeSkipped = buf;
    } else {
      const fs::path hugeFile = place.work / "huge.txt";
      {
        std::ofstream out(hugeFile, std::ios::binary);
        bench::writeBenchDocument(out, {hugeLines, 54, 25, 0});
      }
      hugeSize = static_cast<double>(fs::file_size(hugeFile));
      place.dteLimitMiB = hugeSize / kMiB + 100;
      for (size_t k = 0; k < n; ++k) {
        const double need = median(mib[k]) / docMiB * hugeSize * 1.1;
        const double avail = meminfoBytes("MemAvailable:");
        if (median(mib[k]) < 0 || need > avail) {
          char buf[200];
          std::snprintf(buf, sizeof buf, "skipped: needs about %.1f GiB, %.1f GiB available", need / kGiB,
                        avail / kGiB);
          hugeWhy[k] = buf;
          continue;
        }
        readThrough(hugeFile);
        huge[k] = openFile(withFile(present[k], hugeFile), place, 600000);
        if (huge[k].ms < 0) hugeWhy[k] = "did not come up in 10 minutes";
      }
      fs::remove(hugeFile);
    }
  } else {
    hugeSkipped = "left out (--no-big)";
  }
  getloadavg(load, 3);

  // The table: a row per figure, a column per editor, then the best peer
  // and ORVELL-EDT against it.
  struct Figure {
    std::string what;
    std::vector<double> v;  // per editor, -1 for none
    const char* fmt;
    bool bytesRow = false;
  };
  std::vector<Figure> table;
  auto perEditor = [&](const std::function<double(size_t)>& f) {
    std::vector<double> v(n);
    for (size_t k = 0; k < n; ++k) v[k] = f(k);
    return v;
  };
  table.push_back({"start-up to first idle screen, ms (median)", perEditor([&](size_t k) { return median(start[k]); }), "%.2f"});
  table.push_back({"start-up, ms (lower quartile)", perEditor([&](size_t k) { return lowerQuartile(start[k]); }), "%.2f"});
  table.push_back({"open the document, s", perEditor([&](size_t k) { return median(openMs[k]) / 1000.0; }), "%.3f"});
  table.push_back({"peak RSS with it open, MiB", perEditor([&](size_t k) { return median(mib[k]); }), "%.0f"});
  auto bytesOf = [&](std::vector<double> Bytes::*row) {
    return perEditor([&, row](size_t k) { return median(bytes[k].*row); });
  };
  table.push_back({"bytes per one-line scroll (Down at the bottom row)", bytesOf(&Bytes::scroll), "%.0f", true});
  table.push_back({"bytes per page (PgDn)", bytesOf(&Bytes::page), "%.0f", true});
  table.push_back({"bytes per letter typed in mid-line", bytesOf(&Bytes::letter), "%.0f", true});
  table.push_back({"bytes per Enter in mid-text", bytesOf(&Bytes::enter), "%.0f", true});
  table.push_back({"bytes per deleted line", bytesOf(&Bytes::deleted), "%.0f", true});
  table.push_back({"bytes per join (Backspace at line start)", bytesOf(&Bytes::join), "%.0f", true});
  table.push_back({"letter typed in mid-line to its last output, ms", bytesOf(&Bytes::letterMs), "%.2f"});
  // ORVELL-EDT alone: its spelling marks on (the document's random words
  // are nearly all misspelt, so every row of the window has marks).
  auto oursWithSpelling = [&](std::vector<double> Bytes::*row) {
    return perEditor([&, row](size_t k) { return k == 0 ? median(spelling.*row) : -1.0; });
  };
  table.push_back({"the same with spelling marks on, ms", oursWithSpelling(&Bytes::letterMs), "%.2f"});
  table.push_back({"bytes per letter typed, spelling marks on", oursWithSpelling(&Bytes::letter), "%.0f", true});
  table.push_back({"bytes per one-line scroll, spelling marks on", oursWithSpelling(&Bytes::scroll), "%.0f", true});
  table.push_back({"bytes per page, spelling marks on", oursWithSpelling(&Bytes::page), "%.0f", true});
  table.push_back({"replace all oi by OI, no questions, s", perEditor([&](size_t k) { return median(replaceMs[k]) / 1000.0; }), "%.3f"});
  for (int t = 0; t < 2; ++t)
    table.push_back({std::string("search \"") + kTerms[t] + "\" to the last line, s",
                     perEditor([&](size_t k) { return median(searchMs[t][k]) / 1000.0; }), "%.3f"});
  table.push_back({"open 20 MB one-line file, s", perEditor([&](size_t k) { return median(oneMs[k]) / 1000.0; }), "%.3f"});
  table.push_back({"peak RSS with it open, x the file", perEditor([&](size_t k) {
                     return median(oneMiB[k]) < 0 ? -1 : median(oneMiB[k]) * kMiB / oneBytes;
                   }), "%.2f"});
  if (big && hugeSkipped.empty()) {
    table.push_back({"open the big file, s", perEditor([&](size_t k) { return huge[k].ms / 1000.0; }), "%.2f"});
    table.push_back({"peak RSS with it open, x the file", perEditor([&](size_t k) {
                       return huge[k].mib < 0 ? -1 : huge[k].mib * kMiB / hugeSize;
                     }), "%.2f"});
  }

  std::printf("\n80 x 25 pty, xterm-256color; document %.1f MiB (1 500 001 CR LF lines, %zu times \"oi\"); "
              "the typing on line %d (%d letters); %d runs of start-up and opening, %d of replace, search and the "
              "one-line file (medians); load average %.1f before, %.1f after\n\n",
              docMiB, oiCount, targetLine, letters, runs, editRuns, loadBefore, load[0]);
  std::printf("| |");
  for (const Peer& p : present) std::printf(" %s |", p.name.c_str());
  std::printf(" best peer | ORVELL-EDT / best |\n|---|");
  for (size_t k = 0; k < n + 2; ++k) std::printf("---|");
  std::printf("\n");
  const bool oursFirst = n > 0 && present[0].name == "ORVELL-EDT";
  for (const Figure& f : table) {
    std::printf("| %s |", f.what.c_str());
    size_t best = n;
    for (size_t k = 0; k < n; ++k) {
      std::printf(" %s |", cell(f.v[k], f.fmt).c_str());
      if (k > 0 && f.v[k] >= 0 && (best == n || f.v[k] < f.v[best])) best = k;
    }
    if (oursFirst && best < n && f.v[0] >= 0 && f.v[best] > 0)
      std::printf(" %s %s | %.2f x |\n", present[best].name.c_str(), cell(f.v[best], f.fmt).c_str(), f.v[0] / f.v[best]);
    else
      std::printf(" \u2014 | \u2014 |\n");
  }
  if (big) {
    if (!hugeSkipped.empty()) {
      std::printf("\nThe %.1f GB file: %s\n", hugeBytes / 1e9, hugeSkipped.c_str());
    } else {
      std::printf("\nThe big file: %.2f GB, %ld lines (dte's filesize-limit raised)\n", hugeSize / 1e9, hugeLines);
      for (size_t k = 0; k < n; ++k) {
        if (!hugeWhy[k].empty()) std::printf("  %s: %s\n", present[k].name.c_str(), hugeWhy[k].c_str());
        if (huge[k].tooLong) std::printf("  %s: \"Der Text ist zu lang\", loaded in part\n", present[k].name.c_str());
      }
    }
  }
  // The goals' own comparisons.
  auto find = [&](const std::string& name) -> long {
    for (size_t k = 0; k < n; ++k)
      if (present[k].name == name) return static_cast<long>(k);
    return -1;
  };
  if (oursFirst) {
    const long ne = find("ne"), dte = find("dte");
    auto against = [&](const char* what, double ours, double theirs, const char* whom) {
      if (ours > 0 && theirs > 0) std::printf("%s: %.2f x %s\n", what, ours / theirs, whom);
    };
    std::printf("\n");
    if (ne >= 0) {
      against("replace all against ne", median(replaceMs[0]), median(replaceMs[ne]), "ne");
      for (int t = 0; t < 2; ++t)
        against((std::string("search \"") + kTerms[t] + "\" against ne").c_str(), median(searchMs[t][0]),
                median(searchMs[t][ne]), "ne");
    }
    if (dte >= 0) {
      against("20 MB one-line file against dte", median(oneMs[0]), median(oneMs[dte]), "dte");
      if (big && hugeSkipped.empty()) against("big file against dte", huge[0].ms, huge[dte].ms, "dte");
    }
    std::printf("20 MB one-line file: peak RSS %.2f x the file\n", median(oneMiB[0]) * kMiB / oneBytes);
  }
  fs::remove_all(place.work);
}

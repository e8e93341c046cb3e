/*
 * Runs a program on a pseudo-terminal and plays the terminal for it: bytes read from the master
 * side go into libvterm, whose screen the tests then inspect. Output arrives only inside pump(),
 * which hands it to feed(); the waiting methods and send() all call it, so the model stands still
 * between calls. Answers to the program's queries take the way back through reply(). A session is
 * constructed, spawned once and then driven; eof_ marks the end of output and status_ the reaped
 * child. Helpers for temporary directories, files and readable escape sequences follow.
 */
#include "pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvtest {

namespace {

using Clock = std::chrono::steady_clock;

int msSince(Clock::time_point t) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// Called in the child after the fork, so the test process keeps its own environment. An empty
// value removes the variable, and COLORTERM is dropped first so that env can still set it.
void applyEnv(const std::map<std::string, std::string>& env) {
  // The colours a test expects do not depend on the terminal it runs in.
  unsetenv("COLORTERM");
  for (const auto& [name, value] : env) {
    if (value.empty())
      unsetenv(name.c_str());
    else
      setenv(name.c_str(), value.c_str(), 1);
  }
}

int termProp(VTermProp prop, VTermValue* val, void* user) {
  auto* self = static_cast<PtySession*>(user);
  if (prop == VTERM_PROP_CURSORSHAPE) self->onTermProp(prop, val->number);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->onTermProp(prop, val->boolean);
  return 1;
}

int bell(void* user) {
  static_cast<PtySession*>(user)->onBell();
  return 1;
}

void sendReply(const char* s, size_t len, void* user) { static_cast<PtySession*>(user)->reply(s, len); }

// Set by name: newer libvterm releases add members to the end.
const VTermScreenCallbacks kCallbacks = [] {
  VTermScreenCallbacks c{};
  c.settermprop = termProp;
  c.bell = bell;
  return c;
}();

// Gives -1 for RGB colours and for the terminal's defaults, so a default background is not
// mistaken for palette entry 0.
int colourIndex(const VTermColor& c) {
  if (!VTERM_COLOR_IS_INDEXED(&c)) return -1;
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  return c.indexed.idx;
}

int colourRgb(const VTermColor& c) {
  if (!VTERM_COLOR_IS_RGB(&c)) return -1;
  return (c.rgb.red << 16) | (c.rgb.green << 8) | c.rgb.blue;
}

// U+2603, for example, falls in the three-byte branch and becomes E2 98 83.
void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

PtySession::PtySession(int rows, int cols) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  // The callbacks hold this object's address, so it must stay where it is as long as vt_ lives.
  vterm_output_set_callback(vt_, sendReply, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

PtySession::~PtySession() {
  // A set status_ means waitExit() has reaped the child; its pid may belong to another process by
  // now and must not be signalled.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    int st = 0;
    waitpid(pid_, &st, 0);
  }
  if (master_ >= 0) close(master_);
  vterm_free(vt_);
}

void PtySession::spawn(const std::string& program, const std::vector<std::string>& args,
                       const std::map<std::string, std::string>& env, const std::string& cwd) {
  spawn(
      [&]() -> int {
        // The child reports failure by exit code alone: 126 when the directory cannot be entered,
        // 127 when execv returns, which it does only on error.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) return 126;
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        return 127;
      },
      env);
}

void PtySession::spawn(const std::function<int()>& body, const std::map<std::string, std::string>& env) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows_);
  ws.ws_col = static_cast<unsigned short>(cols_);
  // Pending stdio output would otherwise be copied into the child by the fork and could be written
  // twice.
  std::fflush(nullptr);
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    applyEnv(env);
    // _exit skips the exit handlers and static destructors inherited from the test process.
    _exit(body());
  }
  // send() relies on a full pty refusing the write instead of blocking, so that it can read in
  // between.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

// Writes and reads take turns: a child blocked on its own output would not read its input, and
// both sides would wait for each other. After kGuardMs the rest is dropped.
void PtySession::send(const std::string& bytes) {
  size_t done = 0;
  const auto start = Clock::now();
  while (done < bytes.size() && msSince(start) < kGuardMs) {
    ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += static_cast<size_t>(n);
    else
      pump(1);
  }
}

void PtySession::reply(const char* bytes, size_t len) {
  const std::string answer(bytes, len);
  // A device attributes answer from libvterm, ESC [ ? ... c, is replaced by the test's own; an
  // empty replacement plays a terminal that stays silent.
  if (deviceAttributes && answer.rfind("\x1b[?", 0) == 0 && answer.back() == 'c') {
    if (deviceAttributes->empty()) return;
    bytes = deviceAttributes->data();
    len = deviceAttributes->size();
  }
  if (master_ >= 0 && !eof_) {
    ssize_t n = write(master_, bytes, len);
    (void)n;
  }
}

void PtySession::feed(const char* bytes, size_t len) {
  const size_t before = output_.size();
  output_.append(bytes, len);
  for (const auto& [request, answer] : answers) {
    // A request may be split between reads.
    const size_t from = before >= request.size() ? before - request.size() + 1 : 0;
    // The search starts just late enough that a match must end in the new bytes, so no request is
    // answered twice. With 10 bytes before and a request of 4, it starts at 7; a match at 6 was
    // complete earlier.
    for (size_t at = output_.find(request, from); at != std::string::npos; at = output_.find(request, at + 1))
      reply(answer.data(), answer.size());
  }
  vterm_input_write(vt_, bytes, len);
}

// Polls at least once, even for 0 ms. The limit counts only when nothing is waiting: as long as
// bytes are ready, reading goes on past it.
void PtySession::pump(int ms) {
  if (eof_) return;
  const auto start = Clock::now();
  for (;;) {
    const int left = ms - msSince(start);
    pollfd p{master_, POLLIN, 0};
    int r = ::poll(&p, 1, std::max(left, 0));
    if (r > 0) {
      char buf[8192];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) {
        feed(buf, static_cast<size_t>(n));
        continue;  // drain what is there before the time runs out
      }
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        eof_ = true;  // EIO: the child side is closed
        return;
      }
    }
    if (left <= 0) return;
  }
}

// The condition is tested before any reading, then again after each pump of about 10 ms.
bool PtySession::waitFor(const std::function<bool()>& done, int timeoutMs) {
  const auto start = Clock::now();
  while (!done()) {
    if (msSince(start) >= timeoutMs || eof_) return done();
    pump(10);
  }
  return true;
}

// Any new output restarts the quiet period: with quietMs 30 and a last byte after 20 ms, it
// returns after about 50. End of output counts as quiet; false means the timeout came first.
bool PtySession::waitQuiet(int quietMs, int timeoutMs) {
  const auto start = Clock::now();
  size_t seen = output_.size();
  auto lastChange = Clock::now();
  while (msSince(start) < timeoutMs) {
    pump(5);
    if (output_.size() != seen) {
      seen = output_.size();
      lastChange = Clock::now();
    } else if (msSince(lastChange) >= quietMs) {
      return true;
    }
    if (eof_) return true;
  }
  return false;
}

std::optional<int> PtySession::waitExit(int timeoutMs) {
  const auto start = Clock::now();
  while (!status_) {
    // After the end of output pump() returns at once, and without this pause the loop would spin.
    if (eof_) usleep(10000);
    pump(10);
    int st = 0;
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      // A signal is reported as shells do, 128 plus its number: SIGKILL (9) gives 137.
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      // What is still on its way: the kernel passes pty output on in a
      // worker of its own, and a loaded machine runs that late. The read
      // fails once the last of it is in.
      const auto drain = Clock::now();
      while (!eof_ && msSince(drain) < 2000) pump(10);
      break;
    }
    if (msSince(start) >= timeoutMs) break;
  }
  return status_;
}

// Changes both the kernel's size, which signals SIGWINCH to the program, and the model. Output
// drawn for the new size is read by a later pump(), when the model already has it.
void PtySession::resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &ws);
  vterm_set_size(vt_, rows, cols);
}

// Tells only the program; the model, rows_ and cols_ keep their size, so the two can disagree on
// purpose.
void PtySession::reportSize(int rows, int cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &ws);
}

// Closing the master hangs up the child's terminal. eof_ keeps pump() and reply() off the closed
// descriptor, while pid_ stays for waitExit() to reap.
void PtySession::hangUp() {
  close(master_);
  master_ = -1;
  eof_ = true;
}

// The result is UTF-8, so a byte offset in it is not a column once a character beyond ASCII
// precedes it.
std::string PtySession::rowText(int row) const {
  std::string out;
  for (int col = 1; col <= cols_; ++col) {
    const Cell c = cell(row, col);
    appendUtf8(out, c.ch == 0 ? U' ' : c.ch);
  }
  return out;
}

// Rows and columns count from 1, libvterm's from 0. A position outside the screen gives a default
// Cell, and combining marks after the first code point are left out.
Cell PtySession::cell(int row, int col) const {
  VTermScreenCell vc{};
  VTermPos pos{row - 1, col - 1};
  Cell out;
  if (!vterm_screen_get_cell(screen_, pos, &vc)) return out;
  out.ch = vc.chars[0];
  out.fg = colourIndex(vc.fg);
  out.bg = colourIndex(vc.bg);
  out.fgRgb = colourRgb(vc.fg);
  out.bgRgb = colourRgb(vc.bg);
  out.blink = vc.attrs.blink != 0;
  out.reverse = vc.attrs.reverse != 0;
  // The colours as they show: reverse video puts each where the other is.
  if (out.reverse) std::swap(out.fg, out.bg), std::swap(out.fgRgb, out.bgRgb);
  return out;
}

std::pair<int, int> PtySession::cursorPos() const {
  VTermPos pos{0, 0};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row + 1, pos.col + 1};
}

void PtySession::onTermProp(int prop, int value) {
  if (prop == VTERM_PROP_CURSORSHAPE) cursorShape_ = value;
  if (prop == VTERM_PROP_CURSORVISIBLE) cursorVisible_ = value != 0;
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "orv-term-XXXXXX").string();
  // mkdtemp writes the final name over the X's in place, hence the mutable buffer.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A final newline adds no empty line, and the CR of a CR LF stays on its line.
std::vector<std::string> readLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(readFile(path));
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string visible(const std::string& bytes) {
  std::string out;
  // Unsigned, so that UTF-8 bytes from 0x80 up pass through unchanged instead of comparing as
  // negative and below 32.
  for (unsigned char c : bytes) {
    if (c == 27) {
      out += "\\e";
    } else if (c < 32 || c == 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "^%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace orvtest

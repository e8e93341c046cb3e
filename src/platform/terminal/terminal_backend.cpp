// Taking the terminal over, giving it back (at the end, for a shell, on a
// crash), and the small services: clock, bell, BIOS facts.
#include "platform/terminal/terminal_backend.h"

#include <algorithm>

#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/machine/cp437.h"
#include "platform/terminal/term_host_modes.h"
#include "platform/terminal/term_impl.h"
#include "platform/terminal/term_signals.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace orv {

namespace {

TerminalBackend::Impl* gActive = nullptr;
bool gAtExitRegistered = false;

bool utf8Locale() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

// Only the character type: numbers and messages elsewhere in the program
// keep the C conventions.
void chooseLocale() {
  std::setlocale(LC_CTYPE, "");
  if (utf8Locale()) return;
  // The glyphs need UTF-8; a terminal today speaks it even when the
  // environment does not say so.
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
    if (std::setlocale(LC_CTYPE, name) && utf8Locale()) return;
}

bool envSet(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

bool canAddressCursor() {
  const char* cup = tigetstr("cup");
  return cup != nullptr && cup != reinterpret_cast<const char*>(-1);
}

// Writes the screen rows down to the last one that holds anything but blanks,
// as plain UTF-8 lines on the normal terminal screen.
void printTopRows(const VideoMemory& video) {
  int last = 0;
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c)
      if (video.ch(r, c) != ' ' && video.ch(r, c) != 0) last = r;
  std::string out = "\033[H\033[2J";  // the editor cleared the screen for it
  for (int r = 1; r <= last; ++r) {
    std::string row;
    for (int c = 1; c <= kCols; ++c) row += static_cast<char>(video.ch(r, c));
    while (!row.empty() && (row.back() == ' ' || row.back() == '\0')) row.pop_back();
    out += cp437ToUtf8(row) + "\n";
  }
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

LocalDateTime hostNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm t{};
  localtime_r(&ts.tv_sec, &t);
  LocalDateTime d;
  d.year = t.tm_year + 1900;
  d.month = t.tm_mon + 1;
  d.day = t.tm_mday;
  d.hour = t.tm_hour;
  d.minute = t.tm_min;
  d.secondsSinceMidnight = t.tm_hour * 3600.0 + t.tm_min * 60.0 + t.tm_sec + static_cast<double>(ts.tv_nsec) / 1e9;
  return d;
}

void TerminalBackend::Impl::start() {
  chooseLocale();
  haveShellMode = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &shellMode) == 0;
  // Before curses starts: it takes SIGINT and SIGTERM for itself when it
  // finds them unhandled.
  term::installSignalHandlers(haveShellMode ? &shellMode : nullptr);

  const char* termName = std::getenv("TERM");
  if (termName == nullptr || *termName == '\0') termName = "dumb";
  curses = newterm(termName, stdout, stdin);
  if (curses != nullptr && !canAddressCursor()) {
    // A "dumb" terminal is nearly always an ANSI one that keeps quiet about
    // it; without cursor addressing there is no full screen at all.
    endwin();
    delscreen(curses);
    curses = nullptr;
  }
  // A terminal whose entry this system lacks but that says it has 24-bit
  // colour (an emulator's own name, as kitty or foot set it) is an xterm.
  if (curses == nullptr && term::claimsTrueColour(std::getenv("COLORTERM")))
    curses = newterm("xterm-256color", stdout, stdin);
  if (curses == nullptr) curses = newterm("vt100", stdout, stdin);
  if (curses == nullptr) {
    term::removeSignalHandlers();
    std::fprintf(stderr, "ORVELL-EDT: Das Terminal \"%s\" wird nicht unterst\xC3\xBCtzt.\n", termName);
    std::exit(1);
  }
  set_term(curses);
  linuxConsole = std::strncmp(termName, "linux", 5) == 0;

  // The colours come straight from the terminal description: curses draws
  // nothing, so it needs neither start_color nor colour pairs.
  const bool noColour = envSet("NO_COLOR");
  monochrome = noColour || !has_colors();
  colourMode = term::chooseColourMode({.hasColours = !monochrome,
                                       .colours = monochrome ? 0 : tigetnum("colors"),
                                       .pairs = monochrome ? 0 : tigetnum("pairs"),
                                       .noColour = noColour,
                                       .saysTrueColour = term::claimsTrueColour(std::getenv("COLORTERM"))});
  setupInput();
  setupOutput();

  active = true;
  gActive = this;
  if (!gAtExitRegistered) {
    // Also when something calls exit() deep inside the editor.
    std::atexit([] {
      if (gActive) gActive->shutdown();
    });
    gAtExitRegistered = true;
  }
  // curses' first refresh sends what it has kept back (alternate screen,
  // keypad and mouse modes) and clears the screen.
  wrefresh(stdscr);
  sizeOffer = term::takesSizeRequest(termName, envSet("TMUX") || envSet("STY")) ? term::SizeOffer::Offered
                                                                                : term::SizeOffer::None;
  tooSmall = !fits();
  if (tooSmall) showSizeNote();
  mouseReportsOn();
  titles = term::takesTitles(termName, linuxConsole);
  hostModesOn();
}

void TerminalBackend::Impl::shutdown() {
  if (curses == nullptr) return;
  if (active) {
    mouseReportsOff();
    hostModesOff();
    releaseOutput();
    endwin();
    active = false;
  }
  giveBackWindowSize();
  if (input) delwin(input);
  input = nullptr;
  delscreen(curses);
  curses = nullptr;
  if (haveShellMode) tcsetattr(STDIN_FILENO, TCSANOW, &shellMode);
  term::removeSignalHandlers();
  if (keyLog) std::fclose(keyLog);
  keyLog = nullptr;
  if (gActive == this) gActive = nullptr;
}

void TerminalBackend::Impl::suspend() {
  if (!active) return;
  mouseReportsOff();
  hostModesOff();
  releaseOutput();
  endwin();
  active = false;
}

void TerminalBackend::Impl::takeTerminalSize() {
  // curses keeps its sizes in shorts and allocates every cell: a size the
  // terminal reports beyond what any screen has is cut to that bound, or
  // curses overflows (a crash that would cost the unsaved text). The bound
  // goes back to the terminal device too, because curses reads the size
  // from there by itself when it takes the screen back after a shell.
  constexpr unsigned short kLargestSide = 1000;
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return;
  if (ws.ws_row > kLargestSide || ws.ws_col > kLargestSide) {
    ws.ws_row = std::min(ws.ws_row, kLargestSide);
    ws.ws_col = std::min(ws.ws_col, kLargestSide);
    ioctl(STDOUT_FILENO, TIOCSWINSZ, &ws);
  }
  if (ws.ws_row != LINES || ws.ws_col != COLS) resizeterm(ws.ws_row, ws.ws_col);
}

void TerminalBackend::Impl::resume() {
  if (active || curses == nullptr) return;
  reset_prog_mode();
  active = true;
  // The window may have changed its size while someone else had it.
  term::takeResize();
  takeTerminalSize();
  // curses' refresh after endwin takes the terminal back into its modes.
  clearok(curscr, TRUE);
  wrefresh(stdscr);
  checkSize();
  mouseReportsOn();
  hostModesOn();
}

TerminalBackend::TerminalBackend() : impl_(std::make_unique<Impl>()) { impl_->start(); }

TerminalBackend::~TerminalBackend() { impl_->shutdown(); }

void TerminalBackend::present(const VideoMemory& video, const CursorState& cursor) {
  impl_->present(video, cursor);
}

InputEvent TerminalBackend::poll(int timeoutMs) { return impl_->poll(timeoutMs); }

MouseState TerminalBackend::mouse() const { return impl_->mouse.state(); }

bool TerminalBackend::mouseAvailable() const { return impl_->mouseReports; }

LocalDateTime TerminalBackend::now() const { return hostNow(); }

void TerminalBackend::beep() {
  if (impl_->active) ::beep();
}

// A terminal has no tones; the bell stands in for them.
void TerminalBackend::tone(int, int) { beep(); }

void TerminalBackend::suspend() { impl_->suspend(); }

void TerminalBackend::resume() { impl_->resume(); }

int TerminalBackend::runShell() {
  impl_->suspend();
  // What the editor drew for the shell (its return banner) stays visible
  // above the shell's own output, as on the character screen.
  printTopRows(impl_->latest);
  const char* shell = std::getenv("SHELL");
  if (shell == nullptr || *shell == '\0') shell = "/bin/sh";

  // Ctrl+C in the shell is for the shell's programs, not for us.
  struct sigaction ignore {}, oldInt {}, oldQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGFPE, SIGABRT})
      sigaction(sig, &dfl, nullptr);
    execl(shell, shell, static_cast<char*>(nullptr));
    // A $SHELL that cannot be started (moved, mistyped) still gives a shell.
    execl("/bin/sh", "sh", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid > 0)
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  // A Ctrl+Z typed to the shell was the shell's.
  term::takeStopRequest();
  term::takeContinued();
  impl_->resume();
  if (pid < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

void TerminalBackend::setTitle(const std::string& cp437) {
  const std::string text = term::titleText(cp437);
  if (text == impl_->title) return;
  impl_->title = text;
  if (impl_->active) impl_->sendTitle();
}

BiosFacts TerminalBackend::bios() const {
  BiosFacts facts;
  facts.switchSettings = 0;
  if (impl_->monochrome) {
    // A monochrome adapter: its port, its 14-line cells, and the equipment
    // word's video bits set to 80 x 25 monochrome.
    facts.crtcPort = 0x3B4;
    facts.charHeight = 14;
    facts.equipmentWord = 0x0031;
  } else {
    facts.crtcPort = 0x3D4;
    facts.charHeight = 16;
    facts.equipmentWord = 0x0021;
  }
  return facts;
}

}  // namespace orv

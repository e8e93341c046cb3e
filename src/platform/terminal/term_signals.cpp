#include "platform/terminal/term_signals.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "platform/disk/journal_writer.h"

namespace orv::term {

namespace {

volatile sig_atomic_t gTerminate = 0;
volatile sig_atomic_t gHangup = 0;
volatile sig_atomic_t gHaveSaved = 0;
volatile sig_atomic_t gStop = 0;       // Ctrl+Z from the shell, kill -TSTP
volatile sig_atomic_t gContinued = 0;  // SIGCONT
volatile sig_atomic_t gResized = 0;    // SIGWINCH
volatile sig_atomic_t gResetMeta = 0;  // the editor switched metaSendsEscape on
termios gSaved;

// SIGQUIT ends the editor as SIGTERM does: with the rescue copy and the
// terminal given back.
// SIGWINCH is ours too, not curses': the size the terminal reports must be
// bounded before curses takes it.
constexpr int kFlagSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kFlagCount = 7;
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT};
struct sigaction gOldFlag[kFlagCount];
struct sigaction gOldCrash[4];
bool gInstalled = false;

constexpr char kReset[] =
    "\x1b[?1002l\x1b[?1006l\x1b[?1000l"  // mouse reports off
    "\x1b[?2004l"                        // bracketed paste off
    "\x1b[0 q"                           // cursor shape as the terminal likes it
    "\x1b[?1l\x1b>"                      // cursor and keypad keys in normal mode
    "\x1b[r"                             // the whole screen scrolls
    "\x1b[?1049l"                        // normal screen
    "\x1b[0m\x1b[?25h";                  // attributes off, cursor visible

void onFlagSignal(int sig) {
  if (sig == SIGHUP)
    gHangup = 1;
  else if (sig == SIGTSTP)
    gStop = 1;
  else if (sig == SIGCONT)
    gContinued = 1;
  else if (sig == SIGWINCH)
    gResized = 1;
  else
    gTerminate = 1;
}

void onCrash(int sig) {
  // The journal first: its pending records are the text typed last.
  flushJournalOnCrash();
  restoreTerminalRaw();
  // SA_RESETHAND has put back the default action; the signal is blocked
  // until the handler returns and then ends the process as it would have.
  raise(sig);
}

}  // namespace

const char* resetSequence() { return kReset; }

void restoreTerminalRaw() {
  const char* p = kReset;
  size_t left = sizeof kReset - 1;
  while (left > 0) {
    ssize_t n = write(STDOUT_FILENO, p, left);
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (gResetMeta) {
    constexpr char kMetaOff[] = "\x1b[?1036l";
    ssize_t n = write(STDOUT_FILENO, kMetaOff, sizeof kMetaOff - 1);
    (void)n;
  }
  if (gHaveSaved) tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
}

void resetMetaModeOnCrash(bool on) { gResetMeta = on ? 1 : 0; }

void installSignalHandlers(const termios* saved) {
  if (saved) {
    gSaved = *saved;
    gHaveSaved = 1;
  }
  if (gInstalled) return;
  gTerminate = 0;
  gHangup = 0;
  gStop = 0;
  gContinued = 0;
  gResized = 0;

  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a signal must wake the read in poll.
  sa.sa_handler = onFlagSignal;
  for (int i = 0; i < kFlagCount; ++i) sigaction(kFlagSignals[i], &sa, &gOldFlag[i]);

  sa.sa_handler = onCrash;
  sa.sa_flags = SA_RESETHAND;
  for (int i = 0; i < 4; ++i) sigaction(kCrashSignals[i], &sa, &gOldCrash[i]);
  gInstalled = true;
}

void removeSignalHandlers() {
  if (!gInstalled) return;
  for (int i = 0; i < kFlagCount; ++i) sigaction(kFlagSignals[i], &gOldFlag[i], nullptr);
  for (int i = 0; i < 4; ++i) sigaction(kCrashSignals[i], &gOldCrash[i], nullptr);
  gInstalled = false;
  gHaveSaved = 0;
}

bool takeStopRequest() {
  if (!gStop) return false;
  gStop = 0;
  return true;
}

bool takeResize() {
  if (!gResized) return false;
  gResized = 0;
  return true;
}

bool takeContinued() {
  if (!gContinued) return false;
  gContinued = 0;
  return true;
}

void stopHere() {
  // SIGSTOP, not SIGTSTP again: a process group without a parent shell
  // (started by a terminal program itself) would have SIGTSTP discarded.
  raise(SIGSTOP);
  gContinued = 0;
}

SignalEvent pendingSignalEvent() {
  if (gHangup) return SignalEvent::Hangup;
  if (gTerminate) return SignalEvent::Terminate;
  return SignalEvent::None;
}

}  // namespace orv::term

// Reading the terminal: keys through curses with the sequences taught at
// start, mouse reports, resizes, signals and the loss of the terminal.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/machine/key_notation.h"
#include "platform/terminal/term_impl.h"
#include "platform/terminal/term_paste.h"
#include "platform/terminal/term_signals.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace orv {

namespace {

// Long enough for the bytes of a sequence to arrive together, short enough
// that a lone Esc feels immediate.
constexpr int kEscDelayMs = 25;
// Reads that end early without a key before the input counts as gone.
constexpr int kFruitlessLimit = 200;

term::KeyDecoder::Terminal cursesTerminal() {
  term::KeyDecoder::Terminal t;
  t.keyDefined = [](const std::string& bytes) { return key_defined(bytes.c_str()); };
  t.defineKey = [](const std::string& bytes, int code) { return define_key(bytes.c_str(), code) == OK; };
  t.capability = [](const std::string& name) -> std::optional<std::string> {
    const char* value = tigetstr(name.c_str());
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return std::nullopt;
    return std::string(value);
  };
  return t;
}

std::string hexToken(const std::string& code) {
  std::string out = "?";
  char buf[4];
  for (unsigned char c : code) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    out += buf;
  }
  return out;
}

}  // namespace

void TerminalBackend::Impl::setupInput() {
  raw();
  noecho();
  nonl();
  input = newpad(1, 1);
  keypad(input, TRUE);
  // No meta(): curses keeps the eighth bit of a terminal that has eight
  // anyway, and meta() would switch xterm to sending Alt as that bit.
  intrflush(input, FALSE);
  set_escdelay(kEscDelayMs);
  // raw() leaves XON/XOFF to the terminal driver on some systems; Ctrl+S
  // and Ctrl+Q are editor keys.
  termios mode;
  if (tcgetattr(STDIN_FILENO, &mode) == 0) {
    mode.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | IXANY));
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  }
  def_prog_mode();

  mmask_t old = 0;
  const mmask_t got = mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, &old);
  // Without this a press that is followed by a drag never shows up.
  mouseinterval(0);
  mouseReports = got != 0;

  if (const char* path = std::getenv("ORVELLED_KEYLOG"); path && *path)
    keyLog = std::fopen(path, "a");
}

// The several hundred sequences cost more than all else curses does at
// start, and no key is read before the first screen is out: they are taught
// to curses on the first wait for input. Bytes typed before that still lie
// unread in the terminal's queue, so nothing is decoded without them.
void TerminalBackend::Impl::installKeys() {
  if (keysInstalled || curses == nullptr) return;
  keysInstalled = true;
  // keypad() in setupInput has built curses' key tree from terminfo; only
  // now does key_defined know the terminal's own sequences.
  decoder = term::KeyDecoder(linuxConsole);
  decoder.install(cursesTerminal());
}

void TerminalBackend::Impl::mouseReportsOn() {
  // curses asks for press/release reports only (1000); button-event
  // tracking (1002) adds motion while a button is held, for dragging. It
  // must follow curses' own request, which would switch it off again.
  if (mouseReports) writeTerminal("\x1b[?1002h");
}

void TerminalBackend::Impl::mouseReportsOff() {
  if (mouseReports) writeTerminal("\x1b[?1002l");
  mouse.reset();
}

void TerminalBackend::Impl::readMouseReports() {
  // Reports that arrive together come with one KEY_MOUSE, and getmouse
  // hands them out newest first; each is delivered, oldest first, or a
  // press followed quickly by a drag would be lost.
  std::deque<MouseReport> batch;
  MEVENT report;
  while (getmouse(&report) == OK)
    batch.push_front(MouseReport{report.y, report.x, static_cast<uint32_t>(report.bstate)});
  mouseQueue.insert(mouseQueue.end(), batch.begin(), batch.end());
}

InputEvent TerminalBackend::Impl::keyEvent(const KeyEvent& key) {
  if (keyLog) {
    std::string token = keyToken(key);
    if (token.empty()) token = hexToken(key.code);
    std::fputs(token.c_str(), keyLog);
    std::fputc('\n', keyLog);
    std::fflush(keyLog);
  }
  InputEvent ev;
  ev.kind = InputEvent::Kind::Key;
  ev.key = key;
  return ev;
}

bool TerminalBackend::Impl::inputLost(int err) {
  if (err == EIO || err == EBADF) return true;
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (::poll(&p, 1, 0) > 0) {
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
    // Readable, yet the read gave nothing: the end of the input.
    if ((p.revents & POLLIN) && ++fruitlessReads >= 3) return true;
  }
  return ++fruitlessReads >= kFruitlessLimit;
}

int TerminalBackend::Impl::readRaw(int timeoutMs) {
  if (!pendingInput.empty()) {
    const int got = pendingInput.front();
    pendingInput.pop_front();
    return got;
  }
  wtimeout(input, timeoutMs);
  return wgetch(input);
}

// Bytes that curses gives as they are: read on until they are decided.
// What the decision leaves is read again before anything else.
term::InputDecode TerminalBackend::Impl::readBytes(int first, std::string& bytes) {
  bytes.assign(1, static_cast<char>(first));
  term::InputDecode d = term::decodeInput(bytes, false);
  while (d.kind == term::InputDecode::Kind::More) {
    // Behind an ESC curses has waited already: what follows is in its
    // queue or is not coming. Inside a sequence the rest may be on its way.
    const int next = readRaw(bytes.size() == 1 && first == 0x1B ? 0 : kEscDelayMs);
    if (next >= 0 && next <= 0xFF) {
      bytes += static_cast<char>(next);
      d = term::decodeInput(bytes, false);
      continue;
    }
    if (next != ERR) pendingInput.push_front(next);
    d = term::decodeInput(bytes, true);
  }
  for (size_t i = bytes.size(); i-- > d.used;) pendingInput.push_front(static_cast<unsigned char>(bytes[i]));
  bytes.resize(d.used);
  return d;
}

// A sequence that is no key: an answer the editor asked for, else a report
// or a key it does not know, which goes (into the key log, to be found).
void TerminalBackend::Impl::dropSequence(const std::string& bytes) {
  if (takeHostReply(bytes)) return;
  if (!keyLog) return;
  std::fputs(("Verworfen: " + term::visibleBytes(bytes) + "\n").c_str(), keyLog);
  std::fflush(keyLog);
}

// A key of the terminal's description that the editor has no use for
// (newer terminfo entries describe xterm's focus reports as keys): gone as
// well, and logged by the bytes it stands for, as a sequence is.
void TerminalBackend::Impl::dropCode(int code) {
  char* bound = ::keybound(code, 0);
  const std::string bytes = bound ? bound : "";
  std::free(bound);
  if (!bytes.empty()) {
    dropSequence(bytes);
  } else if (keyLog) {
    std::fprintf(keyLog, "Verworfen: Code %d\n", code);
    std::fflush(keyLog);
  }
}

// The text of a paste is read past curses in large pieces: byte by byte
// through its key tree a long paste would take seconds, and none of its
// bytes may turn into a key.
InputEvent TerminalBackend::Impl::readPaste() {
  // A terminal that never sends the end marker must not hold the editor.
  constexpr int kSilenceMs = 1000;
  std::string buf(1 << 16, '\0');
  auto collect = [&](term::PasteCollector& paste) {
    while (!paste.done()) {
      pollfd p{STDIN_FILENO, POLLIN, 0};
      const int ready = ::poll(&p, 1, kSilenceMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      const ssize_t n = ::read(STDIN_FILENO, buf.data(), buf.size());
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) break;
      paste.feed(buf.data(), static_cast<size_t>(n));
    }
  };
  term::PasteCollector paste;
  collect(paste);
  std::string text = paste.text();
  std::string rest = paste.rest();
  // Read with it: keys typed behind the paste, and maybe a second paste,
  // which joins the first rather than arrive as keys.
  std::string typed;
  for (size_t at; (at = rest.find(term::kPasteBegin)) != std::string::npos;) {
    typed += rest.substr(0, at);
    term::PasteCollector more;
    more.feed(rest.data() + at + term::kPasteBegin.size(), rest.size() - at - term::kPasteBegin.size());
    collect(more);
    text += more.text();
    rest = more.rest();
  }
  typed += rest;
  for (const KeyEvent& key : term::decodeBytes(typed)) keysAfterPaste.push_back(key);
  if (keyLog) {
    std::fputs("<Einf\xC3\xBCgen>\n", keyLog);
    std::fflush(keyLog);
  }
  InputEvent ev;
  ev.kind = InputEvent::Kind::Paste;
  ev.paste = term::decodePastedText(text);
  return ev;
}

InputEvent TerminalBackend::Impl::poll(int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  installKeys();
  mouse.settle();
  InputEvent ev;
  for (;;) {
    // Stopped from the shell: the terminal goes back to it in its own
    // state, and on continuing the screen is entered and painted anew.
    if (term::takeStopRequest()) {
      const bool wasActive = active;
      suspend();
      term::stopHere();
      if (wasActive) resume();
      continue;
    }
    // Continued after a stop that could not be caught (SIGSTOP): whatever
    // the terminal shows now, paint it all again.
    if (term::takeContinued() && active) {
      reset_prog_mode();
      mouseReportsOn();
      checkSize();
      continue;
    }
    if (term::takeResize() && active) {
      takeTerminalSize();
      checkSize();
      continue;
    }
    switch (term::pendingSignalEvent()) {
      case term::SignalEvent::Terminate: ev.kind = InputEvent::Kind::Terminate; return ev;
      case term::SignalEvent::Hangup: ev.kind = InputEvent::Kind::Hangup; return ev;
      case term::SignalEvent::None: break;
    }
    if (!mouseQueue.empty()) {
      const MouseReport r = mouseQueue.front();
      mouseQueue.pop_front();
      mouse.apply(r.row, r.col, r.bstate);
      ev.kind = InputEvent::Kind::Mouse;
      return ev;
    }
    if (!keysAfterPaste.empty() && !tooSmall) {
      const KeyEvent key = keysAfterPaste.front();
      keysAfterPaste.pop_front();
      return keyEvent(key);
    }
    if (lost || !active) {
      if (lost) ev.kind = InputEvent::Kind::Hangup;
      return ev;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    const int wait = sizeAnswerWait(static_cast<int>(std::max<long long>(left.count(), 0)));
    const auto readStart = Clock::now();
    errno = 0;
    const int got = readRaw(wait);
    if (got == ERR) {
      const int err = errno;
      if (term::pendingSignalEvent() != term::SignalEvent::None) continue;
      if (err == EINTR) continue;  // a stop or continue: see the top
      // A read that ends well before its time without a key: the terminal
      // may be gone. Curses' timeouts often end a little early, so only a
      // read that did not last half its time counts, and only runs of such
      // reads: an idle editor must never take itself for hung up.
      const auto elapsed =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - readStart);
      const bool early = wait > 0 && elapsed.count() * 2 < wait && err != EINTR;
      if ((early || err == EIO) && inputLost(err)) {
        lost = true;
        continue;
      }
      if (!early) fruitlessReads = 0;
      if (Clock::now() >= deadline) return ev;
      continue;
    }
    fruitlessReads = 0;
    std::optional<KeyEvent> key;
    if (got > 0xFF) {
      // A code of curses' key tree.
      if (got == KEY_RESIZE) {
        checkSize();
        continue;
      }
      if (got == KEY_MOUSE) {
        readMouseReports();
        if (tooSmall) mouseQueue.clear();
        continue;
      }
      bool swallowed = false;
      key = decoder.fromCode(got, &swallowed);
      if (!key && !swallowed) {
        dropCode(got);
        continue;
      }
    } else {
      std::string bytes;
      const term::InputDecode d = readBytes(got, bytes);
      switch (d.kind) {
        case term::InputDecode::Kind::Key: key = d.key; break;
        case term::InputDecode::Kind::Dropped: dropSequence(bytes); continue;
        case term::InputDecode::Kind::Nothing:
        case term::InputDecode::Kind::More: continue;
      }
    }
    if (key && term::isPasteBegin(*key)) {
      // Read whole even when it cannot be used, or its text would come as keys.
      InputEvent pasted = readPaste();
      if (!tooSmall) return pasted;
      continue;
    }
    if (tooSmall) {
      // Enter on the note asks the terminal for the size.
      if (key && (key->code == "\r" || key->code == "\n")) askForSize();
      // A user who cannot make the window bigger can still leave: as when
      // the terminal closes, a changed text goes to a rescue copy first,
      // since no question can be shown.
      if (key && (key->code == extendedKey(letterScanCode('X')) || key->code == "\x03")) {
        ev.kind = InputEvent::Kind::Terminate;
        return ev;
      }
      continue;
    }
    if (key) return keyEvent(*key);
  }
}

}  // namespace orv

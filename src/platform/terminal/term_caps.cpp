// The control strings of the current terminal from its terminfo entry, with
// padding applied, for the painter and the cursor. Apart from the rest of
// the backend because <term.h> names every capability as a macro.
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/terminal/term_impl.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace orv::term {

namespace {

std::string* gSink = nullptr;

int toSink(int c) {
  gSink->push_back(static_cast<char>(c));
  return c;
}

// A control string as the terminal gets it.
std::string padded(const char* s) {
  std::string out;
  if (s == nullptr) return out;
  gSink = &out;
  tputs(s, 1, toSink);
  gSink = nullptr;
  return out;
}

const char* capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return nullptr;
  return value;
}

std::string string(const char* name) { return padded(capability(name)); }

bool flag(const char* name) { return tigetflag(name) > 0; }

std::function<std::string(int)> withOne(const char* name) {
  const char* s = capability(name);
  if (s == nullptr) return {};
  return [cap = std::string(s)](int n) { return padded(tiparm(cap.c_str(), n)); };
}

}  // namespace

TerminalStrings describeTerminal(ColourMode mode) {
  TerminalStrings t;
  PaintCaps& caps = t.paint;
  if (const char* cup = capability("cup"))
    caps.moveTo = [cap = std::string(cup)](int row, int col) { return padded(tiparm(cap.c_str(), row, col)); };
  caps.toRow = withOne("vpa");
  caps.toColumn = withOne("hpa");
  caps.up = withOne("cuu");
  caps.down = withOne("cud");
  caps.left = withOne("cub");
  caps.right = withOne("cuf");
  caps.up1 = string("cuu1");
  caps.left1 = string("cub1");
  caps.right1 = string("cuf1");
  caps.carriageReturn = string("cr");
  caps.down1 = string("cud1");
  // A line feed that the driver turns into CR LF is no move down.
  termios tty{};
  const bool lineFeedReturns =
      tcgetattr(STDOUT_FILENO, &tty) == 0 && (tty.c_oflag & OPOST) && (tty.c_oflag & ONLCR);
  if (caps.down1.find('\n') != std::string::npos && lineFeedReturns) caps.down1.clear();

  caps.reset = string("sgr0");
  // Some terminals keep their colours through sgr0.
  if (caps.reset.find("\x1b[m") == std::string::npos && caps.reset.find("\x1b[0m") == std::string::npos)
    caps.reset += string("op");
  caps.bold = string("bold");
  caps.reverse = string("rev");
  // Where standout is reverse video and ends with the rendition that ends
  // reverse video alone (not with all attributes, as on a vt100), that is
  // how reverse video goes off.
  if (!caps.reverse.empty() && string("smso") == caps.reverse && string("rmso") == "\x1b[27m")
    caps.reverseOff = string("rmso");
  caps.underline = string("smul");
  caps.blink = string("blink");
  if (mode != ColourMode::Mono) {
    const char* af = capability("setaf");
    const char* ab = capability("setab");
    const char* f = capability("setf");
    const char* b = capability("setb");
    if (mode == ColourMode::Direct && tigetnum("colors") < (1 << 24)) {
      // 24-bit colour that COLORTERM claims and the entry does not describe.
      caps.foreground = [](int cga) { return rgbColourString(cga, true); };
      caps.background = [](int cga) { return rgbColourString(cga, false); };
    } else if (af != nullptr && ab != nullptr) {
      caps.foreground = [cap = std::string(af), mode](int cga) {
        return padded(tiparm(cap.c_str(), terminalColour(cga, mode)));
      };
      caps.background = [cap = std::string(ab), mode](int cga) {
        return padded(tiparm(cap.c_str(), terminalColour(cga, mode)));
      };
    } else if (f != nullptr && b != nullptr) {
      // The older pair numbers its colours blue, green, red, as CGA does.
      caps.foreground = [cap = std::string(f)](int cga) { return padded(tiparm(cap.c_str(), cga)); };
      caps.background = [cap = std::string(b)](int cga) { return padded(tiparm(cap.c_str(), cga)); };
    }
  }
  caps.clear = string("clear");
  if (caps.clear.empty() && caps.moveTo) caps.clear = caps.moveTo(0, 0) + string("ed");
  caps.erase = withOne("ech");
  caps.backColourErase = flag("bce");
  caps.autoMargins = flag("am");
  caps.deferredWrap = flag("xenl");
  // xterm and those that follow it, tmux and the Linux console take the
  // cursor out of the wait at the last column with a move up or down;
  // GNU screen is not known to, and tmux may pass itself off as it.
  const char* name = std::getenv("TERM");
  caps.upDownKeepLastColumn = caps.deferredWrap && name && std::string_view(name).rfind("screen", 0) != 0 &&
                              std::string_view(name).rfind("vt", 0) != 0 && std::string_view(name) != "dumb";
  if (const char* csr = capability("csr"))
    caps.scrollRegion = [cap = std::string(csr)](int top, int bottom) { return padded(tiparm(cap.c_str(), top, bottom)); };
  // A line feed the driver turns into CR LF still scrolls at the bottom.
  caps.scrollForward = string("ind");
  caps.scrollForwardReturns = caps.scrollForward.find('\n') != std::string::npos && lineFeedReturns;
  caps.scrollReverse = string("ri");
  caps.scrollForwardN = withOne("indn");
  caps.scrollReverseN = withOne("rin");
  caps.insertLines = withOne("il");
  caps.deleteLines = withOne("dl");
  caps.insertLine1 = string("il1");
  caps.deleteLine1 = string("dl1");
  caps.insertChars = withOne("ich");
  caps.deleteChars = withOne("dch");
  caps.insertChar1 = string("ich1");
  caps.deleteChar1 = string("dch1");

  t.cursorHidden = string("civis");
  t.cursorNormal = string("cnorm");
  t.cursorTall = string("cvvis");
  if (t.cursorTall.empty()) t.cursorTall = t.cursorNormal;
  return t;
}

}  // namespace orv::term

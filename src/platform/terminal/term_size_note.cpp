// The size note: what it says, and the request for 80 x 25 that it offers
// where the terminal takes one; the old size is given back at the end.
#include "platform/terminal/term_size_note.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/machine/cp437.h"
#include "platform/terminal/term_impl.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace orv {

namespace term {

namespace {

// Lines that fit stay as they are (the commands keep their spacing); a
// longer one is broken at blanks, and a word wider than the terminal at
// its width. Counted in characters: the text is Latin only.
std::vector<std::u32string> wrapped(const std::u32string& line, size_t width) {
  if (line.size() <= width) return {line};
  std::vector<std::u32string> out;
  std::u32string cur;
  size_t pos = 0;
  while (pos < line.size()) {
    size_t end = line.find(U' ', pos);
    if (end == std::u32string::npos) end = line.size();
    std::u32string word = line.substr(pos, end - pos);
    pos = end + 1;
    if (word.empty()) continue;
    while (word.size() > width) {
      if (!cur.empty()) out.push_back(cur), cur.clear();
      out.push_back(word.substr(0, width));
      word = word.substr(width);
    }
    if (cur.empty())
      cur = word;
    else if (cur.size() + 1 + word.size() <= width)
      cur += U" " + word;
    else
      out.push_back(cur), cur = word;
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::u32string u32(const std::string& ascii) { return std::u32string(ascii.begin(), ascii.end()); }

// A size held together by no-break spaces, so that a wrap never splits it.
std::u32string size(int cols, int rows) { return u32(std::to_string(cols)) + U"\u00A0x\u00A0" + u32(std::to_string(rows)); }

std::string utf8(const std::u32string& text) {
  std::string out;
  for (char32_t ch : text) out += encodeUtf8(ch);
  return out;
}

}  // namespace

bool takesSizeRequest(const char* termName, bool insideMultiplexer) {
  if (termName == nullptr || insideMultiplexer) return false;
  return std::strncmp(termName, "xterm", 5) == 0 && std::strncmp(termName, "xterm-kitty", 11) != 0;
}

std::string sizeRequest(int rows, int cols) {
  return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t";
}

std::vector<std::string> sizeNoteLines(int cols, int rows, SizeOffer offer, int wantRows, int wantCols) {
  std::vector<std::u32string> text = {
      U"Das Terminal ist zu klein. ORVELL-EDT braucht mindestens " + size(80, 25) +
          U" Zeichen - bitte vergrößern Sie das Fenster. (Jetzt: " + size(cols, rows) + U")",
      U"",
      U"Alt+X oder Strg+C: ORVELL-EDT beenden (ein geänderter Text kommt in eine Rettungskopie).",
      U"",
      U"25 Zeilen bekommen Sie zum Beispiel so:",
      U"  neues xterm:          xterm -geometry 80x25",
      U"  in tmux:              tmux resize-window -y 25",
      U"  in vielen Terminals:  printf '\\e[8;25;80t'",
  };
  switch (offer) {
    case SizeOffer::None: break;
    case SizeOffer::Offered:
      text.push_back(U"");
      text.push_back(U"Eingabetaste: das Fenster jetzt auf " + size(wantCols, wantRows) +
                     U" Zeichen stellen (am Ende bekommt es seine alte Größe zurück).");
      break;
    case SizeOffer::Asked:
      text.push_back(U"");
      text.push_back(U"Das Terminal wurde gebeten, das Fenster auf " + size(wantCols, wantRows) +
                     U" Zeichen zu stellen ...");
      break;
    case SizeOffer::Ignored:
      text.push_back(U"");
      text.push_back(U"Das Terminal hat seine Größe nicht geändert - bitte stellen Sie sie selbst ein.");
      break;
  }
  const size_t width = static_cast<size_t>(std::max(cols, 1));
  std::vector<std::string> lines;
  for (const std::u32string& line : text)
    for (const std::u32string& part : wrapped(line, width))
      if (static_cast<int>(lines.size()) < rows) lines.push_back(utf8(part));
  return lines;
}

}  // namespace term

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

void TerminalBackend::Impl::showSizeNote() {
  const std::vector<std::string> shown =
      term::sizeNoteLines(COLS, LINES, sizeOffer, std::max(LINES, kRows), std::max(COLS, kCols));
  std::string out = cursorVisible != 0 ? cursorHidden : std::string();
  cursorVisible = 0;
  out += painter->note(shown);
  writeTerminal(out);
}

void TerminalBackend::Impl::askForSize() {
  if (sizeOffer != term::SizeOffer::Offered) return;
  // The size the window had before the first request is the one it gets back.
  if (sizeBefore.first == 0) sizeBefore = {LINES, COLS};
  sizeAsked = {std::max(LINES, kRows), std::max(COLS, kCols)};
  writeTerminal(term::sizeRequest(sizeAsked.first, sizeAsked.second));
  sizeOffer = term::SizeOffer::Asked;
  sizeAnswerDue = Clock::now() + std::chrono::milliseconds(term::kSizeAnswerMs);
  showSizeNote();
}

int TerminalBackend::Impl::sizeAnswerWait(int waitMs) {
  if (sizeOffer != term::SizeOffer::Asked) return waitMs;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(sizeAnswerDue - Clock::now()).count();
  if (left > 0) return std::min<int>(waitMs, static_cast<int>(left) + 1);
  // No new size in time: the terminal does not take the request, and a size
  // the user sets later is the user's, not ours to undo.
  sizeOffer = term::SizeOffer::Ignored;
  sizeBefore = {0, 0};
  if (tooSmall) showSizeNote();
  return waitMs;
}

void TerminalBackend::Impl::sizeChanged() {
  // Whatever the terminal did, the key may be tried again at the next note.
  if (sizeOffer != term::SizeOffer::None) sizeOffer = term::SizeOffer::Offered;
}

void TerminalBackend::Impl::giveBackWindowSize() {
  if (sizeBefore.first == 0) return;
  // Only a window still at the size we asked for: one the user has sized
  // since keeps the user's size.
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row == sizeAsked.first && ws.ws_col == sizeAsked.second)
    writeTerminal(term::sizeRequest(sizeBefore.first, sizeBefore.second));
  sizeBefore = {0, 0};
}

}  // namespace orv

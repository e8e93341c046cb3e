// Presenting video memory: the painter works out the bytes from the
// terminal's description, they go out in one write; the cursor and its
// shape; the check that the screen fits.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/machine/cp437.h"
#include "platform/terminal/term_impl.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace orv {

using term::ColourMode;

void writeTerminal(const char* bytes) {
  std::fputs(bytes, stdout);
  std::fflush(stdout);
}

void writeTerminal(const std::string& bytes) {
  std::fflush(stdout);
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Someone made the terminal non-blocking; the painter relies on every
      // byte arriving.
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      ::poll(&out, 1, 100);
      continue;
    }
    if (n <= 0) return;  // the terminal is gone; input notices that
    p += n;
    left -= static_cast<size_t>(n);
  }
}

void TerminalBackend::Impl::setupOutput() {
  term::TerminalStrings strings = term::describeTerminal(colourMode);
  painter = std::make_unique<term::Painter>(std::move(strings.paint), colourMode);
  cursorHidden = strings.cursorHidden;
  cursorNormal = strings.cursorNormal;
  cursorTall = strings.cursorTall;
}

bool TerminalBackend::Impl::fits() const { return LINES >= kRows && COLS >= kCols; }

std::string TerminalBackend::Impl::cursorControls(const CursorState& cursor) {
  std::string out;
  const bool block = cursor.startLine < 5;
  // The console has no DECSCUSR; its "very visible" cursor is the block.
  const int wanted = !cursor.visible ? 0 : (linuxConsole && block) ? 2 : 1;
  if (wanted != cursorVisible) out += wanted == 0 ? cursorHidden : wanted == 2 ? cursorTall : cursorNormal;
  cursorVisible = wanted;
  if (!linuxConsole) {
    // Steady underline for a low cursor, steady block for a tall one.
    const int shape = cursor.startLine >= 5 ? 4 : 2;
    if (shape != shapeWritten) {
      char seq[16];
      std::snprintf(seq, sizeof seq, "\x1b[%d q", shape);
      out += seq;
      shapeWritten = shape;
    }
  }
  return out;
}

void TerminalBackend::Impl::present(const VideoMemory& video, const CursorState& cursor) {
  latest = video;
  latestCursor = cursor;
  haveLatest = true;
  if (!active || tooSmall) return;
  std::optional<std::pair<int, int>> at;
  if (cursor.visible) at = std::make_pair(cursor.row, cursor.col);
  // A cursor that goes away does so before the cells change, one that
  // comes back once they have.
  std::string out;
  if (!cursor.visible) out = cursorControls(cursor);
  painter->setTerminalSize(LINES, COLS);
  out += painter->frame(video, at);
  if (cursor.visible) out += cursorControls(cursor);
  if (!out.empty()) writeTerminal(out);
}

void TerminalBackend::Impl::releaseOutput() {
  std::string out = painter ? painter->release() : std::string();
  if (cursorVisible != 1) out += cursorNormal;
  if (!linuxConsole) out += "\x1b[0 q";
  writeTerminal(out);
  if (painter) painter->invalidate();
  cursorVisible = -1;
  shapeWritten = -1;
}

void TerminalBackend::Impl::repaintAll() {
  if (graphics) {
    repaintGraphics();
    return;
  }
  painter->invalidate();
  cursorVisible = -1;
  if (haveLatest)
    present(latest, latestCursor);
  else
    writeTerminal(painter->note({}));
}

void TerminalBackend::Impl::checkSize() {
  sizeChanged();
  tooSmall = !fits();
  if (tooSmall)
    showSizeNote();
  else
    repaintAll();
}

}  // namespace orv

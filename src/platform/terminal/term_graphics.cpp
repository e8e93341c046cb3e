// The graphics screen on the terminal: as an image (kitty, sixel) when the
// terminal says it can show one, else as block or braille patterns in the
// cells; its text as ordinary cells on top. The text screen is painted
// whole again when the graphics mode ends.
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/machine/cp437.h"
#include "platform/picture/png_image.h"
#include "platform/terminal/term_impl.h"
#include "platform/terminal/term_kitty.h"
#include "platform/terminal/term_picture.h"
#include "platform/terminal/term_sixel.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace orv {

namespace {

// Every terminal answers the device attributes at once; a terminal that
// stays silent this long is not waited for again.
constexpr int kQueryTimeoutMs = 300;

}  // namespace

struct TerminalBackend::Impl::GraphicsView {
  std::optional<GraphicsScreen> latest;  // what the editor gave last
  std::optional<GraphicsScreen> shown;   // what the terminal shows
  std::vector<term::CellPaint> cells;    // the cells sent, for the patterns
  term::PaintCaps caps;
};

TerminalBackend::Impl::Impl() = default;
TerminalBackend::Impl::~Impl() = default;

term::PictureKind TerminalBackend::Impl::askPictureKind() {
  if (auto chosen = term::chosenPictureKind(std::getenv("ORVELLED_GRAPHICS"))) return *chosen;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return term::PictureKind::QuarterBlocks;
  // The console would print the kitty question as text.
  writeTerminal(term::pictureQuery(!linuxConsole));
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kQueryTimeoutMs);
  std::string bytes;
  std::optional<term::PictureReply> reply;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd in{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&in, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !(in.revents & POLLIN)) break;
    char buf[256];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
    term::PictureReply r = term::readPictureReply(bytes);
    if (r.complete) {
      reply = r;
      break;
    }
  }
  // Keys typed while we listened go back to the keyboard in their order.
  const std::string rest = reply ? reply->rest : term::readPictureReply(bytes).rest;
  for (auto it = rest.rbegin(); it != rest.rend(); ++it) ungetch(static_cast<unsigned char>(*it));
  return term::pictureKindFor(reply);
}

void TerminalBackend::Impl::presentGraphics(const GraphicsScreen& picture) {
  if (!graphics) {
    if (!pictureKind) pictureKind = askPictureKind();
    graphics = std::make_unique<GraphicsView>();
    graphics->caps = term::describeTerminal(colourMode).paint;
  }
  graphics->latest = picture;
  if (!active || tooSmall) return;
  if (graphics->shown && *graphics->shown == picture) return;

  const term::PaintCaps& caps = graphics->caps;
  std::string out;
  if (!graphics->shown) {
    // A clean screen in the terminal's own colours, no cursor; the text
    // painter knows nothing of what is shown from here on, and its scroll
    // region goes.
    out += painter->release();
    painter->invalidate();
    out += caps.reset;
    if (cursorVisible != 0) out += cursorHidden;
    cursorVisible = 0;
    out += caps.clear.empty() ? std::string("\x1b[H\x1b[2J") : caps.clear;
    graphics->cells.clear();
    // Sixel output must not scroll the screen when it reaches the bottom.
    if (*pictureKind == term::PictureKind::Sixel) out += "\x1b[?80h";
  }
  const term::TextGrid text = term::textGrid(picture);
  auto colours = [&](int fg, int bg) {
    std::string s = caps.reset;
    if (caps.foreground && caps.background) {
      s += caps.foreground(fg) + caps.background(bg);
    } else if (bg != 0 && fg == 0) {
      s += caps.reverse;  // no colours: dark on lit is reverse video
    }
    return s;
  };
  auto glyphOnMono = [&](const term::CellPaint& cell) {
    if (caps.foreground) return cell.glyph;
    if (cell.fg != 0 && cell.bg != 0) return std::string("\u2588");
    if (cell.fg == 0 && cell.bg == 0) return std::string(" ");
    return cell.glyph;
  };
  const bool lastCellScrolls = caps.autoMargins && !caps.deferredWrap;
  auto cellAt = [&](int r, int c, const term::CellPaint& cell) {
    if (lastCellScrolls && r == kRows - 1 && c == kCols - 1) return;
    out += caps.moveTo(r, c) + colours(cell.fg, cell.bg) + glyphOnMono(cell);
  };

  const term::PictureKind kind = *pictureKind;
  if (kind == term::PictureKind::Kitty || kind == term::PictureKind::Sixel) {
    winsize ws{};
    int width = picture.width(), height = picture.height();
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0 && ws.ws_xpixel > 0 &&
        ws.ws_ypixel > 0) {
      // Exactly over the 80 x 25 cells, so the text falls where it belongs.
      width = ws.ws_xpixel / ws.ws_col * kCols;
      height = ws.ws_ypixel / ws.ws_row * kRows;
    }
    const term::IndexedImage image =
        term::scaledPicture(picture, text, kind == term::PictureKind::Kitty ? picture.width() : width,
                            kind == term::PictureKind::Kitty ? picture.height() : height);
    out += caps.moveTo(0, 0) + caps.reset;
    if (kind == term::PictureKind::Kitty) {
      RgbImage rgb;
      rgb.width = image.width;
      rgb.height = image.height;
      rgb.pixels.reserve(image.pixels.size());
      for (uint8_t p : image.pixels) rgb.pixels.push_back(image.palette[p % image.palette.size()]);
      out += term::kittyImage(encodePng(rgb), kCols, kRows);
    } else {
      out += term::sixelImage(image);
    }
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c)
        if (const auto& t = text[static_cast<size_t>(r * kCols + c)]) {
          term::CellPaint cell;
          cell.glyph = t->ch == 0 ? std::string(" ") : encodeUtf8(cp437ToUnicode(t->ch));
          cell.fg = t->cga;
          cell.bg = 0;
          cellAt(r, c, cell);
        }
  } else {
    const std::vector<term::CellPaint> cells = term::cellPicture(
        picture, text, kind == term::PictureKind::Braille ? term::CellPattern::Braille : term::CellPattern::QuarterBlocks);
    const bool all = graphics->cells.size() != cells.size();
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        const size_t i = static_cast<size_t>(r * kCols + c);
        if (all || !(graphics->cells[i] == cells[i])) cellAt(r, c, cells[i]);
      }
    graphics->cells = cells;
  }
  out += caps.reset;
  graphics->shown = picture;
  writeTerminal(out);
}

void TerminalBackend::Impl::repaintGraphics() {
  if (!graphics || !graphics->latest) return;
  const GraphicsScreen picture = *graphics->latest;
  graphics->shown.reset();
  presentGraphics(picture);
}

void TerminalBackend::Impl::endGraphics() {
  if (!graphics) return;
  if (active && graphics->shown) {
    std::string out;
    if (*pictureKind == term::PictureKind::Kitty) out += term::kittyDelete();
    if (*pictureKind == term::PictureKind::Sixel) out += "\x1b[?80l";
    writeTerminal(out);
  }
  graphics.reset();
  repaintAll();
}

double TerminalBackend::steadySeconds() const {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void TerminalBackend::presentGraphics(const GraphicsScreen& picture) { impl_->presentGraphics(picture); }

void TerminalBackend::endGraphics() { impl_->endGraphics(); }

}  // namespace orv

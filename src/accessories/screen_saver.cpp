/*
 * Draws random figures in graphics mode until a key is pressed, then puts the text screen back.
 * screenSaverTick starts it once the idle time is over; the runScreenSaver without a seed takes
 * one from the clock and hands it on. The loop adds one figure per step and, after some seconds,
 * wipes the screen and picks a new type. Text rows, colours and cursor are saved before the mode
 * changes, and backToText must run on each way out.
 */
#include "accessories/screen_saver.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/machine/random.h"
#include "ui/key_wait.h"
#include "ui/runtime_errors.h"
#include "ui/window_services.h"

namespace orv {

namespace {

constexpr double kStepSeconds = 0.3;
constexpr double kFigureSeconds = 7.0;
constexpr double kWipeAspect = 0.62;

class Saver {
 public:
  Saver(GraphicsScreen& g, uint64_t seed) : g_(g), rng_(seed), w_(g.width()), h_(g.height()) {}

  // Rounding gives 0 to 6, the two end values half as often as the others.
  int figureType() { return static_cast<int>(std::lround(6 * rng_.uniform())); }

  void figure(int type) {
    // Bits: 1 dots, 2 circle, 4 line; 0 is dots alone.
    static constexpr int kParts[7] = {1, 2, 4, 3, 5, 6, 7};
    // The type picks a mix of parts: type 5 gives 6, which is circle and line without dots.
    const int parts = kParts[std::clamp(type, 0, 6)];
    if (parts & 1)
      for (int i = 0; i < 15; ++i) g_.pset(rx(), ry(), colour());
    if (parts & 2) {
      const int cx = rx(), cy = ry();
      const int r = 3 + static_cast<int>(rng_.uniform() * 20);
      g_.circle(cx, cy, r, colour());
    }
    if (parts & 4) {
      const int x1 = rx(), y1 = ry(), x2 = rx(), y2 = ry();
      g_.line(x1, y1, x2, y2, colour());
    }
  }

  void wipe() {
    // Rounds to 0 to 11; 11 has no case of its own and takes the default.
    const int pattern = static_cast<int>(std::lround(11 * rng_.uniform()));
    const int c = colour();
    const int W = w_, H = h_;
    switch (pattern) {
      case 0:
        // The left half fills downwards while the right half fills upwards; case 1 runs the other
        // way.
        for (int i = 0; i <= H; ++i) g_.line(0, i, W / 2, i, c), g_.line(W, H - i, W / 2, H - i, c);
        break;
      case 1:
        for (int i = H; i >= 0; --i) g_.line(0, i, W / 2, i, c), g_.line(W, H - i, W / 2, H - i, c);
        break;
      case 2:
        for (int i = 0; i <= H / 2; ++i) g_.line(0, i, W, i, c), g_.line(0, H / 2 + i, W, H / 2 + i, c);
        break;
      case 3:
        for (int i = H / 2; i >= 0; --i) g_.line(0, i, W, i, c), g_.line(0, H / 2 + i, W, H / 2 + i, c);
        break;
      case 4:
        for (int i = 0; i <= W / 2; ++i) g_.circle(W / 2, H / 2, i, c, kWipeAspect);
        break;
      case 5:
        for (int i = 0; i <= H; ++i) g_.line(0, i, W, i, c);
        break;
      case 6:
        for (int i = H; i >= 0; --i) g_.line(0, i, W, i, c);
        break;
      case 7:
        // Closes from the top and bottom edges to the middle; case 8 opens from the middle.
        for (int i = 0; i <= H / 2; ++i) g_.line(0, i, W, i, c), g_.line(0, H - i, W, H - i, c);
        break;
      case 8:
        for (int i = 0; i <= H / 2; ++i) g_.line(0, H / 2 + i, W, H / 2 + i, c), g_.line(0, H / 2 - i, W, H / 2 - i, c);
        break;
      case 9:
        for (int i = 0; i <= H / 2; ++i) g_.box(i, i, W - i, H - i, c);
        break;
      case 10:
        // Starts as a line across the middle, from H / 2 to W - H / 2, and grows out to the edges.
        for (int i = 0; i <= H / 2; ++i) g_.box(H / 2 - i, H / 2 - i, W - H / 2 + i, H / 2 + i, c);
        break;
      default:
        for (int i = W / 2; i >= 0; --i) g_.circle(W / 2, H / 2, i, c, kWipeAspect);
        break;
    }
  }

 private:
  int rx() { return static_cast<int>(rng_.uniform() * w_); }
  int ry() { return static_cast<int>(rng_.uniform() * h_); }
  int colour() { return static_cast<int>(rng_.uniform() * g_.colourCount()); }

  GraphicsScreen& g_;
  Random rng_;
  int w_, h_;
};

GraphicsMode saverMode(const EditorState& s) {
  // A colour adapter has its text at segment B800h; a monochrome one has
  // the Hercules graphics, which can always be set here.
  return s.startup.videoSegment == 0xB800 ? GraphicsMode::Cga4 : GraphicsMode::Hercules;
}

}  // namespace

bool screenSaverDue(const EditorState& s) {
  const int minutes = s.config.screenSaverMinutes;
  // A setting of 0 or less turns the saver off; 5 means more than 300 seconds without a key.
  return minutes > 0 && s.machine.steadySeconds() - s.lastKeyTime > 60.0 * minutes;
}

void screenSaverTick(EditorState& s) {
  if (!screenSaverDue(s)) return;
  runScreenSaver(s, kCols);
  // The saver reads its key itself; the delay starts again from it.
  s.lastKeyTime = s.machine.steadySeconds();
}

void runScreenSaver(EditorState& s, int textWidth) {
  const LocalDateTime t = s.machine.backend.now();
  // 86400000 is one day in milliseconds, so times on different days of a month never give the same
  // seed.
  runScreenSaver(s, textWidth, static_cast<uint64_t>(t.secondsSinceMidnight * 1000) + static_cast<uint64_t>(t.day) * 86400000ull);
}

void runScreenSaver(EditorState& s, int /*textWidth*/, uint64_t seed) {
  Screen& sc = s.screen();
  // The colours in force and the cursor, whatever the cell under it shows.
  const CursorState cursor = sc.cursor;
  const int fg = sc.fg(), bg = sc.bg();
  const SavedRows rows = saveScreenRows(s, 1, 25);
  // An optional, so that backToText can end the suppression before the function itself is left.
  std::optional<ErrorsSuppressed> quiet(std::in_place, s);
  Machine& m = s.machine;
  GraphicsScreen& g = m.graphicsMode(saverMode(s));
  Saver saver(g, seed);

  // Text mode has to be back before the rows are written; colours and cursor come last so that the
  // restoring cannot change them again.
  auto backToText = [&] {
    quiet.reset();
    m.textMode();
    restoreScreenRows(s, rows, 1);
    sc.color(fg, bg);
    sc.cursor = cursor;
  };

  double figureStart = m.steadySeconds();
  int type = saver.figureType();
  for (;;) {
    // Taken before drawing, so that the drawing time counts as part of the step.
    const double stepStart = m.steadySeconds();
    saver.figure(type);
    if (m.steadySeconds() - figureStart > kFigureSeconds) {
      saver.wipe();
      figureStart = m.steadySeconds();
      type = saver.figureType();
    }
    // Waits out the step reading the keyboard itself: the clock event must
    // not run here (it would start the saver inside itself).
    const double stepEnd = stepStart + kStepSeconds;
    for (;;) {
      // max keeps the wait from going negative when drawing took longer than the step.
      const int ms = static_cast<int>(std::max(0.0, (stepEnd - m.steadySeconds()) * 1000));
      const InputEvent ev = m.poll(ms);
      if (ev.kind == InputEvent::Kind::Hangup || ev.kind == InputEvent::Kind::Terminate) {
        backToText();
        endOnSignal(s);
      }
      // The key is used up here and not handed to the caller. Events of other kinds leave the
      // saver running.
      if (ev.kind == InputEvent::Kind::Key && !ev.key.code.empty()) {
        backToText();
        return;
      }
      const double left = stepEnd - m.steadySeconds();
      if (left <= 0) break;
      // Covers a poll that came back early, and the part of a millisecond cut off above.
      if (ev.kind == InputEvent::Kind::None) m.backend.pause(left);
    }
  }
}

}  // namespace orv

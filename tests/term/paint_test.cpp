// The painter on its own: its bytes are fed to libvterm, which must then
// show the video memory cell for cell after every frame, for terminals that
// lack one control or another; and the byte counts that make typing cheap.
#include <gtest/gtest.h>
#include <vterm.h>

#include <random>
#include <string>
#include <vector>

#include "platform/machine/cp437.h"
#include "platform/machine/unicode_text.h"
#include "platform/terminal/term_paint.h"
#include "pty.h"
#include "terminfo_caps.h"

namespace {

using namespace orv;
using namespace orv::term;
using orvtest::visible;

// Builds a control sequence with one number: csi(5, 'd') gives ESC [ 5 d.
std::string csi(int n, char final) { return "\x1b[" + std::to_string(n) + final; }

// An xterm-256color as terminfo describes it.
PaintCaps xtermCaps(ColourMode mode = ColourMode::Palette256) {
  PaintCaps c;
  c.moveTo = [](int row, int col) { return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H"; };
  c.toRow = [](int row) { return csi(row + 1, 'd'); };
  c.toColumn = [](int col) { return csi(col + 1, 'G'); };
  c.up = [](int n) { return csi(n, 'A'); };
  c.down = [](int n) { return csi(n, 'B'); };
  c.right = [](int n) { return csi(n, 'C'); };
  c.left = [](int n) { return csi(n, 'D'); };
  c.erase = [](int n) { return csi(n, 'X'); };
  c.backColourErase = true;
  c.upDownKeepLastColumn = true;
  c.up1 = "\x1b[A";
  c.down1 = "\n";
  c.left1 = "\b";
  c.right1 = "\x1b[C";
  c.carriageReturn = "\r";
  c.reset = "\x1b(B\x1b[m";
  c.bold = "\x1b[1m";
  c.reverse = "\x1b[7m";
  c.reverseOff = "\x1b[27m";
  c.underline = "\x1b[4m";
  c.blink = "\x1b[5m";
  c.clear = "\x1b[H\x1b[2J";
  c.scrollRegion = [](int top, int bottom) { return "\x1b[" + std::to_string(top + 1) + ";" + std::to_string(bottom + 1) + "r"; };
  c.scrollForward = "\n";
  c.scrollReverse = "\x1bM";
  c.scrollForwardN = [](int n) { return csi(n, 'S'); };
  c.scrollReverseN = [](int n) { return csi(n, 'T'); };
  c.insertLines = [](int n) { return csi(n, 'L'); };
  c.deleteLines = [](int n) { return csi(n, 'M'); };
  c.insertChars = [](int n) { return csi(n, '@'); };
  c.deleteChars = [](int n) { return csi(n, 'P'); };
  if (mode != ColourMode::Mono) {
    c.foreground = [mode](int cga) {
      const int v = terminalColour(cga, mode);
      if (mode == ColourMode::Direct)
        return "\x1b[38;2;" + std::to_string(v >> 16) + ";" + std::to_string((v >> 8) & 255) + ";" +
               std::to_string(v & 255) + "m";
      if (mode == ColourMode::Palette256) return "\x1b[38;5;" + std::to_string(v) + "m";
      return v < 8 ? csi(30 + v, 'm') : csi(90 + v - 8, 'm');
    };
    c.background = [mode](int cga) {
      const int v = terminalColour(cga, mode);
      if (mode == ColourMode::Direct)
        return "\x1b[48;2;" + std::to_string(v >> 16) + ";" + std::to_string((v >> 8) & 255) + ";" +
               std::to_string(v & 255) + "m";
      if (mode == ColourMode::Palette256) return "\x1b[48;5;" + std::to_string(v) + "m";
      return csi(40 + v, 'm');
    };
  }
  return c;
}

// A vt100: absolute moves, single steps and counted ones, a scroll region
// with single-line scrolls, nothing else.
PaintCaps vt100Caps() {
  PaintCaps c = xtermCaps(ColourMode::Mono);
  c.toRow = {};
  c.toColumn = {};
  c.erase = {};
  c.backColourErase = false;
  c.reset = "\x1b[m\x0f";
  c.scrollForwardN = c.scrollReverseN = {};
  c.insertLines = c.deleteLines = c.insertChars = c.deleteChars = {};
  return c;
}

// Lines and characters inserted and deleted one at a time, without a
// scroll region (as some consoles have it).
PaintCaps linesOnlyCaps() {
  PaintCaps c = xtermCaps();
  c.scrollRegion = {};
  c.scrollForwardN = c.scrollReverseN = {};
  c.insertLines = c.deleteLines = c.insertChars = c.deleteChars = {};
  c.insertLine1 = "\x1b[L";
  c.deleteLine1 = "\x1b[M";
  c.insertChar1 = "\x1b[@";
  c.deleteChar1 = "\x1b[P";
  return c;
}

// A terminal reached through a driver that turns LF into CR LF, with
// nothing but absolute moves and carriage return.
PaintCaps sparseCaps() {
  PaintCaps c = xtermCaps();
  c.toRow = c.toColumn = c.up = c.down = c.left = c.right = {};
  c.up1 = c.down1 = c.left1 = c.right1 = "";
  c.scrollRegion = {};
  c.scrollForward = c.scrollReverse = "";
  c.scrollForwardN = c.scrollReverseN = {};
  c.insertLines = c.deleteLines = c.insertChars = c.deleteChars = {};
  c.backColourErase = false;  // so erasing must not be used for coloured blanks
  return c;
}

struct Terminal {
  const char* name;
  PaintCaps caps;
  ColourMode mode;
  int rows = kRows;  // the terminal's, of which the screen takes the top ones
  const char* setup = "";  // sent to the model first
};

// A line feed that arrives as CR LF (the driver's ONLCR; libvterm's
// newline mode): it still scrolls, but returns the cursor.
PaintCaps lineFeedReturnsCaps() {
  PaintCaps c = xtermCaps();
  c.down1 = "";
  c.scrollForwardReturns = true;
  return c;
}

std::vector<Terminal> terminals() {
  std::vector<Terminal> list = {
      {"xterm-256color", xtermCaps(), ColourMode::Palette256},
      {"direct colour", xtermCaps(ColourMode::Direct), ColourMode::Direct},
      {"8 colours", xtermCaps(ColourMode::Basic8), ColourMode::Basic8},
      {"vt100", vt100Caps(), ColourMode::Mono},
      {"lines only", linesOnlyCaps(), ColourMode::Palette256},
      {"sparse", sparseCaps(), ColourMode::Palette256},
      {"xterm-256color, taller", xtermCaps(), ColourMode::Palette256, kRows + 5},
      {"line feed as CR LF", lineFeedReturnsCaps(), ColourMode::Palette256, kRows, "\x1b[20h"},
  };
  // The entries themselves, as the editor reads them.
  const std::pair<const char*, ColourMode> installed[] = {{"xterm-256color", ColourMode::Palette256},
                                                          {"tmux-256color", ColourMode::Palette256},
                                                          {"screen", ColourMode::Basic8},
                                                          {"linux", ColourMode::Basic8},
                                                          {"vt100", ColourMode::Mono}};
  for (const auto& [name, mode] : installed)
    if (std::optional<PaintCaps> caps = orvtest::terminfoCaps(name, mode))
      list.push_back({name, std::move(*caps), mode});
  return list;
}

// libvterm as the terminal the bytes go to.
class Model {
 public:
  explicit Model(int rows = kRows) {
    vt_ = vterm_new(rows, kCols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Model() { vterm_free(vt_); }
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  std::pair<int, int> cursor() const {
    VTermPos pos{0, 0};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    // libvterm counts from 0, the video memory and the cursor given to the painter from 1.
    return {pos.row + 1, pos.col + 1};
  }

  // The first cell that looks different from the video memory, as text;
  // empty when there is none.
  std::string difference(const VideoMemory& video, ColourMode mode) const {
    for (int row = 1; row <= kRows; ++row)
      for (int col = 1; col <= kCols; ++col) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
        const uint8_t attr = video.attr(row, col);
        const CellLook look = cellLook(attr, mode);
        const char32_t foreign = video.glyph(row, col);
        const char32_t want = look.hidden                         ? U' '
                              : foreign != 0 && cellWidth(foreign) == 1 ? foreign
                                                                        : cp437ToUnicode(video.ch(row, col));
        const char32_t got = cell.chars[0] == 0 ? U' ' : cell.chars[0];
        const bool blank = want == U' ';
        std::string why;
        if (got != want) why = "glyph " + std::to_string(got) + " not " + std::to_string(want);
        if (mode == ColourMode::Mono) {
          if (cell.attrs.reverse != look.reverse) why += " reverse";
          if (cell.attrs.underline != (look.underline ? 1u : 0u)) why += " underline";
          if (!blank && cell.attrs.bold != look.bold) why += " bold";
        } else {
          // Reverse video shows each colour where the other one would be.
          const int fg = mode == ColourMode::Basic8 ? (attr & 7) : (attr & 15);
          const VTermColor& shownBg = cell.attrs.reverse ? cell.fg : cell.bg;
          const VTermColor& shownFg = cell.attrs.reverse ? cell.bg : cell.fg;
          if (!colourIs(shownBg, (attr >> 4) & 7, mode)) why += " background";
          if (!blank && !colourIs(shownFg, fg, mode)) why += " foreground";
          if (!blank && cell.attrs.bold != look.bold) why += " bold";
        }
        if (!blank && cell.attrs.blink != look.blink) why += " blink";
        if (!why.empty())
          return "row " + std::to_string(row) + " col " + std::to_string(col) + ":" + why;
      }
    return {};
  }

 private:
  static bool colourIs(const VTermColor& c, int cga, ColourMode mode) {
    const int want = terminalColour(cga, mode);
    if (mode == ColourMode::Direct) {
      if (!VTERM_COLOR_IS_RGB(&c)) return false;
      return ((c.rgb.red << 16) | (c.rgb.green << 8) | c.rgb.blue) == want;
    }
    // The terminal's default colours are refused even if they would look right, so a cell passes
    // only when the painter has set its colours explicitly.
    if (!VTERM_COLOR_IS_INDEXED(&c) || VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return false;
    return c.indexed.idx == want;
  }

  VTerm* vt_;
  VTermScreen* screen_;
};

// Screens as the editor changes them: a typed character with its status,
// boxes that open and close, scrolling, blank areas, stray cells.
class ScreenChanges {
 public:
  // The seed is fixed, so the same build runs through the same changes and a failing frame number
  // can be reached again.
  explicit ScreenChanges(unsigned seed) : random_(seed) {
    for (int row = 1; row <= kRows; ++row)
      for (int col = 1; col <= kCols; ++col) video.set(row, col, ' ', makeAttr(15, 1));
    for (int col = 1; col <= kCols; ++col) {
      // The title has 11 characters with its trailing space, so col < 12 keeps the index within 0
      // to 10.
      video.set(1, col, col < 12 ? "ORVELL-EDT "[col - 1] : ' ', makeAttr(15, 3));
      video.set(3, col, '~', makeAttr(14, 1));
      video.set(25, col, static_cast<uint8_t>('A' + col % 26), makeAttr(col % 7 == 0 ? 0 : 15, 3));
    }
  }

  VideoMemory video;
  std::pair<int, int> cursor{4, 2};

  void next() {
    switch (pick(0, 10)) {
      case 0: typeCharacter(); break;
      case 1: openBox(); break;
      case 2: closeBox(); break;
      case 3: scroll(); break;
      case 4: blankRows(); break;
      case 5: strayCells(); break;
      case 6: cursor = {pick(1, kRows), pick(1, kCols)}; break;
      case 7: moveRows(); break;
      case 8: shiftCells(); break;
      case 9: scrollBack(); break;
      case 10: fillText(); break;
    }
  }

 private:
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  // A cell moved with its character beyond CP437, if it has one.
  void copyCell(int row, int col, const VideoMemory& from, int fromRow, int fromCol) {
    video.setGlyph(row, col, from.glyph(fromRow, fromCol), from.ch(fromRow, fromCol), from.attr(fromRow, fromCol));
  }
  uint8_t anyAttr() { return static_cast<uint8_t>(pick(0, 255)); }

  void typeCharacter() {
    // The ruler marker and the new cursor both need the column to the right. With 80 columns, a
    // cursor in column 80 types into 79 and ends in 80 again.
    const int col = std::min(cursor.second, kCols - 1);
    video.set(cursor.first, col, static_cast<uint8_t>(pick('a', 'z')), makeAttr(15, 1));
    const std::string number = std::to_string(col);
    for (size_t i = 0; i < number.size(); ++i)
      video.set(2, 78 + static_cast<int>(i), static_cast<uint8_t>(number[i]), makeAttr(14, 1));
    video.set(3, col, '~', makeAttr(14, 1));
    video.set(3, col + 1, 0xDF, makeAttr(4, 1));
    cursor.second = col + 1;
  }

  void openBox() {
    // Only one screen is kept: a second box overwrites what was saved before the first.
    saved_ = video;
    // The largest values still fit on 25 rows and 80 columns: top 20 with height 6 ends in row 25,
    // left 60 with width 20 in column 79.
    const int top = pick(1, 20), left = pick(1, 60), height = pick(3, 6), width = pick(10, 20);
    const uint8_t frame = makeAttr(15, 3), text = anyAttr();
    for (int r = top; r < top + height && r <= kRows; ++r)
      for (int c = left; c < left + width && c <= kCols; ++c) {
        const bool edge = r == top || r == top + height - 1 || c == left || c == left + width - 1;
        // The inside takes any of the 256 character codes, so the glyphs of the control codes are
        // painted as well.
        video.set(r, c, edge ? 0xCD : static_cast<uint8_t>(pick(0, 255)), edge ? frame : text);
      }
  }

  // Also takes back every other change since the box was opened. Before the first openBox() it
  // puts a newly constructed video memory on the screen.
  void closeBox() { video = saved_; }

  void scroll() {
    for (int r = 4; r < 23; ++r)
      for (int c = 2; c < kCols; ++c) copyCell(r, c, video, r + 1, c);
    for (int c = 2; c < kCols; ++c) video.set(23, c, ' ', makeAttr(15, 1));
  }

  // Rows of a window moved up or down by some lines, as Enter, deleting a
  // line or a page of a scroll does, with the frame and scroll bar beside
  // them staying where they are.
  void moveRows() {
    int top = pick(1, 24), bottom = std::min(kRows, top + pick(1, 20));
    if (pick(0, 4) == 0) top = 1, bottom = kRows;  // the whole screen, as a full-screen list scrolls
    const int n = pick(1, 4) * (pick(0, 1) ? 1 : -1);
    const VideoMemory before = video;
    const bool frame = pick(0, 1) == 1;
    for (int r = top; r <= bottom; ++r) {
      const int from = r + n;
      for (int c = frame ? 2 : 1; c <= (frame ? kCols - 2 : kCols); ++c) {
        if (from >= top && from <= bottom)
          copyCell(r, c, before, from, c);
        else
          video.set(r, c, static_cast<uint8_t>(pick('a', 'z')), makeAttr(15, 1));
      }
    }
  }

  // The rest of a line moved right or left by a few cells, as typing or
  // deleting in its middle does, up to a right margin.
  void shiftCells() {
    const int row = pick(1, kRows), at = pick(1, 70), end = std::min(kCols, at + pick(5, 70));
    const int n = pick(1, 3) * (pick(0, 1) ? 1 : -1);
    const VideoMemory before = video;
    for (int c = at; c <= end; ++c) {
      const int from = c - n;
      if (from >= at && from <= end)
        copyCell(row, c, before, row, from);
      else
        video.set(row, c, static_cast<uint8_t>(pick('A', 'Z')), makeAttr(15, 1));
    }
  }

  void scrollBack() {
    for (int r = 23; r > 4; --r)
      for (int c = 2; c < kCols; ++c) copyCell(r, c, video, r - 1, c);
    for (int c = 2; c < kCols; ++c) video.set(4, c, static_cast<uint8_t>(pick('a', 'z')), makeAttr(15, 1));
  }

  // Text in the window, so that moved rows differ from their neighbours.
  void fillText() {
    for (int r = 4; r <= 23; ++r)
      for (int c = 2; c < kCols - 1; ++c)
        video.set(r, c, static_cast<uint8_t>(pick(0, 3) ? pick('a', 'z') : ' '), makeAttr(15, 1));
  }

  void blankRows() {
    const int top = pick(1, kRows), bottom = std::min(kRows, top + pick(0, 6));
    // About one area in four gets a random attribute, the others plain grey on black, the look
    // that can be erased even where erasing does not take the colour.
    const uint8_t attr = pick(0, 3) == 0 ? anyAttr() : makeAttr(7, 0);
    for (int r = top; r <= bottom; ++r)
      for (int c = 1; c <= kCols; ++c) video.set(r, c, ' ', attr);
  }

  void strayCells() {
    for (int i = pick(1, 12); i > 0; --i)
      video.set(pick(1, kRows), pick(1, kCols), static_cast<uint8_t>(pick(0, 255)), anyAttr());
    // Characters beyond CP437, over a byte that differs or not; a wide one
    // and a combining mark, which a terminal cell cannot hold alone.
    static constexpr char32_t kForeign[] = {U'\u20AC', U'\u201E', U'\u201C', U'\u2013', U'\uFFFD', U'\u4E2D', U'\u0301'};
    for (int i = pick(0, 6); i > 0; --i) {
      const int row = pick(1, kRows), col = pick(1, kCols);
      video.setGlyph(row, col, kForeign[pick(0, 6)], pick(0, 1) ? '?' : video.ch(row, col), video.attr(row, col));
    }
  }

  std::mt19937 random_;
  VideoMemory saved_;
};

TEST(Painter, EveryFrameLeavesTheTerminalShowingTheVideoMemory) {
  for (const Terminal& t : terminals()) {
    Model model(t.rows);
    model.feed(t.setup);
    Painter painter(t.caps, t.mode);
    painter.setTerminalSize(t.rows, kCols);
    ScreenChanges screen(7);
    for (int frame = 0; frame < 400; ++frame) {
      if (frame > 0) screen.next();
      const std::string bytes = painter.frame(screen.video, screen.cursor);
      model.feed(bytes);
      const std::string diff = model.difference(screen.video, t.mode);
      ASSERT_EQ(diff, "") << t.name << ", frame " << frame << ": " << visible(bytes);
      ASSERT_EQ(model.cursor(), screen.cursor) << t.name << ", frame " << frame << ": " << visible(bytes);
      if (frame % 50 == 49) {
        // Whatever came before, a forgotten screen is painted again in full.
        painter.invalidate();
        model.feed("\x1b[44mgarbage");
      }
    }
  }
}

TEST(Painter, NothingChangedSendsNothing) {
  for (const Terminal& t : terminals()) {
    Painter painter(t.caps, t.mode);
    ScreenChanges screen(11);
    painter.frame(screen.video, screen.cursor);
    EXPECT_EQ(visible(painter.frame(screen.video, screen.cursor)), "") << t.name;
    // An invisible cursor is not moved for its own sake.
    screen.cursor = {10, 10};
    EXPECT_EQ(visible(painter.frame(screen.video, std::nullopt)), "") << t.name;
    // The frame without a cursor left it at its old place, row 4, column 2, so showing it at 10,
    // 10 now takes a move.
    EXPECT_NE(visible(painter.frame(screen.video, screen.cursor)), "") << t.name;
  }
}

TEST(Painter, TypedCharacterCostsLittleMoreThanItsCells) {
  // The cells a typed character changes: the character, the column in the
  // status line, the two cells of the ruler marker. The least it can take
  // in xterm-256color bytes: 6 for the glyphs ("▀" is three), 22 for two
  // foregrounds (three looks on one background, one of them still set),
  // and 14 to position: status 7, ruler from there 5 (LF, column), the
  // cursor back 2 (LF, BS) - 42 in all. Half as much again is allowed.
  Painter painter(xtermCaps(), ColourMode::Palette256);
  ScreenChanges screen(3);
  Model model;
  model.feed(painter.frame(screen.video, screen.cursor));
  for (int i = 0; i < 30; ++i) {
    const std::string bytes = [&] {
      ScreenChanges& s = screen;
      const int col = s.cursor.second;
      s.video.set(4, col, static_cast<uint8_t>('a' + i % 26), makeAttr(15, 1));
      // The spaces clear what stood beside the number. The digits start in column 78: " 9 " is
      // followed by " 10 ", which fills columns 77 to 80.
      const std::string number = " " + std::to_string(col) + " ";
      for (size_t k = 0; k < number.size(); ++k)
        s.video.set(2, 77 + static_cast<int>(k), static_cast<uint8_t>(number[k]), makeAttr(14, 1));
      // Overwrites the marker of the round before, which stood in this column, so just two cells
      // of the ruler change.
      s.video.set(3, col, '~', makeAttr(14, 1));
      s.video.set(3, col + 1, 0xDF, makeAttr(4, 1));
      s.cursor.second = col + 1;
      return painter.frame(s.video, s.cursor);
    }();
    model.feed(bytes);
    // The byte limit below means something only if the cheap output is also complete.
    ASSERT_EQ(model.difference(screen.video, ColourMode::Palette256), "");
    if (i == 0) continue;  // the rendition left by the full screen is anybody's
    EXPECT_LE(bytes.size(), 63u) << i << ": " << visible(bytes);
    EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(bytes.find("48;5;"), std::string::npos) << "the background stays: " << visible(bytes);
  }
}

// A window that scrolls line by line: the scroll region is set once and
// stays, so that each further line costs a line feed and the new row; it
// goes again before anyone else gets the terminal.
TEST(Painter, ScrollRegionStaysUntilReleased) {
  Painter painter(xtermCaps(), ColourMode::Palette256);
  Model model;
  VideoMemory video;
  std::mt19937 random(5);
  auto textRow = [&](int row) {
    video.set(row, 1, 0xB3, makeAttr(3, 1));
    for (int col = 2; col < kCols; ++col)
      video.set(row, col, col < 60 && random() % 5 ? static_cast<uint8_t>('a' + random() % 26) : ' ', makeAttr(15, 1));
  };
  for (int row = 1; row <= kRows; ++row) textRow(row);
  for (int row = 4; row <= 23; ++row) video.set(row, kCols, 0xB0, makeAttr(3, 1));
  std::pair<int, int> cursor{23, 2};
  model.feed(painter.frame(video, cursor));
  for (int i = 0; i < 3; ++i) {
    for (int row = 4; row < 23; ++row)
      for (int col = 1; col < kCols; ++col) video.set(row, col, video.ch(row + 1, col), video.attr(row + 1, col));
    textRow(23);
    const std::string bytes = painter.frame(video, cursor);
    model.feed(bytes);
    ASSERT_EQ(model.difference(video, ColourMode::Palette256), "") << i << ": " << visible(bytes);
    if (i == 0) {
      EXPECT_NE(bytes.find("\x1b[4;23r"), std::string::npos) << visible(bytes);
    } else {
      EXPECT_EQ(bytes.find("\x1b[4;23r"), std::string::npos) << i << ": " << visible(bytes);
      EXPECT_EQ(bytes.rfind("\n", 0), 0u) << i << ": " << visible(bytes);
    }
  }
  const std::string released = painter.release();
  EXPECT_NE(released.find("\x1b[r"), std::string::npos) << visible(released);
  // A line feed on the window's last row no longer scrolls it: the window
  // stays, the X lands below it.
  model.feed(released + "\x1b[23;1H\nX");
  EXPECT_EQ(model.difference(video, ColourMode::Palette256).rfind("row 24 col 1:", 0), 0u);
  EXPECT_EQ(visible(painter.release()), "");
}

TEST(Painter, ColoursGoOutTogetherAndOnlyWhenTheyChange) {
  // Blinking has no control of its own to end it, so the last case needs the full reset, after
  // which both colours must be set again.
  struct Case {
    const char* what;
    uint8_t from, to;
    const char* rendition;  // what sets the new look; "" none
  } cases[] = {
      {"foreground only", makeAttr(15, 1), makeAttr(14, 1), "\x1b[38;5;227m"},
      {"background only", makeAttr(15, 1), makeAttr(15, 4), "\x1b[48;5;124m"},
      {"both in one", makeAttr(15, 1), makeAttr(0, 7), "\x1b[38;5;16;48;5;248m"},
      {"blink on", makeAttr(15, 1), makeAttr(15 | 16, 1), "\x1b[5m"},
      {"blink off again resets", makeAttr(15 | 16, 1), makeAttr(15, 1), "\x1b(B\x1b[0;38;5;231;48;5;19m"},
  };
  for (const Case& c : cases) {
    Painter painter(xtermCaps(), ColourMode::Palette256);
    VideoMemory video;
    for (int row = 1; row <= kRows; ++row)
      for (int col = 1; col <= kCols; ++col) video.set(row, col, 'x', c.from);
    // All cells have the old look, so the terminal is left with exactly that rendition and the
    // cursor on the cell that changes next.
    painter.frame(video, std::make_pair(10, 10));
    video.set(10, 10, 'y', c.to);
    const std::string bytes = painter.frame(video, std::make_pair(10, 10));
    // The cursor already stands at 10, 10, so no move comes first. The y takes it to column 11 and
    // the backspace brings it back.
    EXPECT_EQ(visible(bytes), visible(std::string(c.rendition) + "y\b")) << c.what;
  }
}

TEST(Painter, BlankRunsAreErasedOnlyWhereErasingGivesTheirLook) {
  struct Case {
    const char* what;
    ColourMode mode;
    bool backColourErase;
    uint8_t attr;
    bool erased;
  } cases[] = {
      {"coloured, erase takes the colour", ColourMode::Palette256, true, makeAttr(15, 1), true},
      {"coloured, erase gives the default", ColourMode::Palette256, false, makeAttr(15, 1), false},
      {"monochrome normal", ColourMode::Mono, false, makeAttr(7, 0), true},
      {"monochrome reverse", ColourMode::Mono, true, makeAttr(0, 7), false},
      {"monochrome underline", ColourMode::Mono, true, makeAttr(1, 0), false},
      {"blinking", ColourMode::Palette256, true, makeAttr(15 | 16, 1), false},
  };
  for (const Case& c : cases) {
    PaintCaps caps = xtermCaps(c.mode);
    caps.backColourErase = c.backColourErase;
    Painter painter(caps, c.mode);
    VideoMemory video;
    for (int row = 1; row <= kRows; ++row)
      for (int col = 1; col <= kCols; ++col) video.set(row, col, col == 40 ? 'x' : ' ', c.attr);
    const std::string bytes = painter.frame(video, std::make_pair(1, 1));
    // Looks for the erasing of the 39 blanks on the left. The next check also covers the right
    // side, since 40 written spaces would contain 39.
    EXPECT_EQ(bytes.find("\x1b[39X") != std::string::npos, c.erased) << c.what << ": " << visible(bytes);
    EXPECT_EQ(bytes.find(std::string(39, ' ')) != std::string::npos, !c.erased) << c.what;
  }
}

// The end of a line cut off (Enter in its middle): the blanks it had among
// its words are erased along with the words, not gone round.
TEST(Painter, BlanksAlreadyRightAreErasedWithTheirNeighbours) {
  Painter painter(xtermCaps(), ColourMode::Palette256);
  VideoMemory video;
  const std::string line = "ab cd  ef   gh ij kl    mn op";
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kCols; ++col)
      video.set(row, col, row == 10 && col <= static_cast<int>(line.size()) ? line[static_cast<size_t>(col - 1)] : ' ',
                makeAttr(15, 1));
  Model model;
  model.feed(painter.frame(video, std::make_pair(10, 1)));
  for (int col = 4; col <= kCols; ++col) video.set(10, col, ' ', makeAttr(15, 1));
  const std::string bytes = painter.frame(video, std::make_pair(10, 4));
  model.feed(bytes);
  EXPECT_EQ(model.difference(video, ColourMode::Palette256), "");
  // One erase from the first word to the last; no move over the blanks.
  EXPECT_NE(bytes.find("\x1b[26X"), std::string::npos) << visible(bytes);
  EXPECT_EQ(bytes.find('C'), std::string::npos) << visible(bytes);
  EXPECT_LE(bytes.size(), 10u) << visible(bytes);
}

TEST(Painter, RenditionsJoinIntoOneSequence) {
  // Pieces join only where one colour or attribute sequence directly follows another; a character
  // between them, such as the $ here, keeps them apart. An empty parameter list means reset and
  // must become 0 when something is appended: ESC [ m and ESC [ 1 m give ESC [ 0 ; 1 m. Empty
  // pieces vanish.
  struct Case {
    std::vector<std::string> pieces;
    const char* joined;
  } cases[] = {
      {{"\x1b[38;5;227m", "\x1b[48;5;19m"}, "\x1b[38;5;227;48;5;19m"},
      {{"\x1b(B\x1b[m", "\x1b[1m", "\x1b[37m"}, "\x1b(B\x1b[0;1;37m"},
      {{"\x1b[m\x0f", "\x1b[7m"}, "\x1b[m\x0f\x1b[7m"},  // the shift-in is in the way
      {{"\x1b[7m$", "\x1b[1m"}, "\x1b[7m$\x1b[1m"},
      {{"", "\x1b[5m", ""}, "\x1b[5m"},
  };
  for (const Case& c : cases) EXPECT_EQ(visible(joinRenditions(c.pieces)), visible(c.joined));
}

TEST(Painter, CornerIsLeftAloneWhereAGlyphThereWouldScroll) {
  PaintCaps caps = xtermCaps();
  caps.deferredWrap = false;
  Painter painter(caps, ColourMode::Palette256);
  VideoMemory video;
  for (int col = 1; col <= kCols; ++col) {
    video.set(kRows - 1, col, 'b', makeAttr(15, 1));
    video.set(kRows, col, static_cast<uint8_t>(col == kCols ? 'Z' : 'a'), makeAttr(15, 1));
  }
  const std::string bytes = painter.frame(video, std::make_pair(1, 1));
  EXPECT_EQ(bytes.find('Z'), std::string::npos) << visible(bytes);
  // After the last column the terminal has wrapped (or scrolled): the next
  // move is absolute.
  EXPECT_NE(bytes.find(std::string(kCols, 'b') + "\x1b[25H" + std::string(kCols - 1, 'a')), std::string::npos)
      << visible(bytes);
}

TEST(Painter, NoteAndReleaseLeaveTheTerminalsOwnColours) {
  Painter painter(xtermCaps(), ColourMode::Palette256);
  ScreenChanges screen(5);
  painter.frame(screen.video, screen.cursor);
  EXPECT_EQ(visible(painter.release()), visible("\x1b(B\x1b[m"));
  // The first release() has already put back the terminal's own colours, so there is nothing left
  // to send.
  EXPECT_EQ(visible(painter.release()), "");
  const std::string note = painter.note({"zu klein", "(40 x 10)"});
  // rfind from position 0 asks whether the text begins with this: reset before clear, so that the
  // screen is not cleared in a colour of the editor.
  EXPECT_EQ(note.rfind("\x1b(B\x1b[m\x1b[H\x1b[2J", 0), 0u) << visible(note);
  EXPECT_NE(note.find("\x1b[2;1H(40 x 10)"), std::string::npos) << visible(note);
  // What follows the note is a whole screen again.
  const std::string again = painter.frame(screen.video, screen.cursor);
  EXPECT_EQ(again.rfind("\x1b(B\x1b[m\x1b[H\x1b[2J", 0), 0u) << visible(again);
  // A new model that has seen neither the first frame nor the note: the repeated frame must give
  // the whole screen by itself, although the video memory has not changed since.
  Model model;
  model.feed(again);
  EXPECT_EQ(model.difference(screen.video, ColourMode::Palette256), "");
}

}  // namespace

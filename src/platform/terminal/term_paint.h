// Video memory as terminal bytes: only the cells that differ from what the
// terminal shows, in the order that needs the fewest colour changes and
// cursor moves, with the colours left set from one frame to the next. Rows
// that scrolled and the rest of a line that shifted are moved by the
// terminal itself (scroll region, inserted and deleted lines and
// characters) where it has the controls and that costs fewer bytes.
//
// This is our own output layer, not curses' refresh, because curses cannot
// get a typed character below twice the bytes it needs: every refresh ends
// with a reset of all attributes (so the next one sets both colours again),
// it sends foreground and background as two sequences even when only one of
// them changes, and it updates strictly top to bottom, whatever that costs
// in colour changes. curses still reads the terminal description and the
// keys; this only writes cells.
//
// Pure: the control strings come from outside, so tests can give it any
// terminal.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/terminal/term_colours.h"
#include "platform/machine/video_memory.h"

namespace orv::term {

// The terminal's control strings with padding applied. Positions and counts
// are 0-based rows and columns or plain numbers; an empty string or function
// means the terminal lacks the control.
struct PaintCaps {
  std::function<std::string(int row, int col)> moveTo;  // required
  std::function<std::string(int row)> toRow;
  std::function<std::string(int col)> toColumn;
  std::function<std::string(int n)> up, down, left, right;
  std::string up1, down1, left1, right1, carriageReturn;
  std::string reset;  // all attributes and colours back to the terminal's own
  std::string bold, reverse, underline, blink;
  std::string reverseOff;  // reverse video off alone; empty: only with the reset
  std::function<std::string(int cga)> foreground;  // colour modes only
  std::function<std::string(int cga)> background;
  std::string clear;  // blank screen in the current colours, cursor home
  std::function<std::string(int n)> erase;  // n blanks from the cursor, which stays
  bool backColourErase = false;  // erased cells take the current background
  bool autoMargins = true;
  // A glyph in the last column leaves the cursor there until the next one
  // (xterm's deferred wrap), instead of wrapping or scrolling at once.
  bool deferredWrap = true;
  // There the counted moves up and down leave the cursor in the last
  // column (instead of beyond the edge, to wrap at the next glyph).
  bool upDownKeepLastColumn = false;

  // Moving what the terminal shows instead of sending it again; any of
  // these may be missing. The scroll region (0-based rows) may move the
  // cursor anywhere; lines come in blank at its edge.
  std::function<std::string(int top, int bottom)> scrollRegion;
  std::string scrollForward, scrollReverse;  // one line, at the bottom / top row
  bool scrollForwardReturns = false;  // and the cursor goes to the first column (a line feed made CR LF)
  std::function<std::string(int n)> scrollForwardN, scrollReverseN;
  std::function<std::string(int n)> insertLines, deleteLines;  // at the cursor's row
  std::string insertLine1, deleteLine1;
  std::function<std::string(int n)> insertChars, deleteChars;  // at the cursor, to the row's end
  std::string insertChar1, deleteChar1;
};

// The rendition of a cell: CGA colours (-1 the terminal's own) and attributes.
struct Look {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool reverse = false;
  bool underline = false;
  bool blink = false;
  bool operator==(const Look&) const = default;
};

Look lookOf(uint8_t attribute, ColourMode mode);

// Joins control sequences of the form ESC [ params m that follow each other
// into one ("\e[38;5;227m" "\e[48;5;19m" -> "\e[38;5;227;48;5;19m").
std::string joinRenditions(const std::vector<std::string>& pieces);

class Painter {
 public:
  Painter(PaintCaps caps, ColourMode mode);

  // The terminal shows something unknown (start, new size, back from a
  // shell): the next frame clears it and sends every cell.
  void invalidate();
  // Bytes that make the terminal show video, the cursor at the 1-based
  // position when one is given (an invisible cursor may stay anywhere).
  std::string frame(const VideoMemory& video, std::optional<std::pair<int, int>> cursor);
  // Lines of UTF-8 text from the top left of a cleared screen in the
  // terminal's own colours; the next frame repaints everything.
  std::string note(const std::vector<std::string>& lines);
  // Bytes that put the rendition and the scroll region back to the
  // terminal's own before someone else writes to it.
  std::string release();
  // The terminal's size, of which the screen takes the top left: its rows
  // are the whole scroll region.
  void setTerminalSize(int rows, int cols);

 private:
  // A cell as the terminal shows it: character | attribute << 8 | the
  // character beyond CP437 (0: none) << 16.
  using Cell = uint64_t;
  struct Span {
    int row, col, len;  // 0-based, cells of one look
    int group;
  };
  struct Run;
  // What the terminal is told to move: rows top..bottom scrolled up by n
  // (down for n < 0), or the cells of row from col to end moved right by n
  // (left for n < 0). Whatever comes in is blank, and taken as unknown.
  struct Shift {
    bool rows;
    int top, bottom;    // rows
    int row, col, end;  // cells
    int n;
    bool operator==(const Shift&) const = default;
  };

  // everyOrder: all orders of the looks are tried where there are few.
  Run paintCells(const VideoMemory& video, std::optional<std::pair<int, int>> cursor, const Run& start,
                 bool everyOrder = true);
  std::optional<Shift> planRowShift(const VideoMemory& video) const;
  struct CellShifts {
    std::optional<Shift> plain;  // to the row's end, gaining enough
    std::optional<Shift> wide;   // also with an end before it, gaining at all
    int changed = 0;             // cells of the row that differ
  };
  CellShifts planCellShift(const VideoMemory& video, int row) const;
  // Shifts the rows' cells where that pays; false if none.
  bool shiftCells(const VideoMemory& video, std::optional<std::pair<int, int>> cursor, Run& run);
  bool canMoveRows() const;
  bool canMoveCells() const;
  void emitShift(Run& run, const Shift& shift) const;
  bool canScrollRegion() const;
  std::pair<int, int> fullRegion() const;
  std::string regionControl(int top, int bottom) const;
  void setRegion(Run& run, int top, int bottom) const;
  std::string wholeRegion();  // the control that gives the whole screen back to scrolling, if needed
  // pen: the rendition set when the terminal moved them.
  void applyShift(const Shift& shift, const VideoMemory& video, const std::optional<Look>& pen);
  bool erasedRight(Cell want, const std::optional<Look>& pen) const;  // an erased cell shows want
  bool blankCell(Cell cell) const;  // shows no glyph
  bool erasable(const Look& pen) const;  // blanks in it can be erased instead of sent
  static Cell cellOf(const VideoMemory& video, int row, int col);  // 0-based
  static uint8_t attrOf(Cell cell) { return static_cast<uint8_t>(cell >> 8); }
  bool shows(int row, int col, Cell cell) const;  // the terminal shows cell there, as far as known
  void emitSpan(Run& run, const VideoMemory& video, const Span& span) const;
  void moveCursor(Run& run, int row, int col) const;
  void setLook(Run& run, const Look& look) const;
  std::string renditionFrom(const std::optional<Look>& pen, const Look& to) const;
  // The look as reverse video over its colours the other way round, where
  // the terminal shows that the same.
  std::optional<Look> swapped(const Look& look) const;
  bool appearsAs(const Look& pen, const Look& look) const;  // the pen paints look
  int overwriteBytes(const Run& run, int row, int fromCol, int toCol) const;
  const std::string& glyph(Cell cell) const;  // UTF-8

  const std::string& moveToCached(int row, int col) const;
  const std::string& fromCache(std::vector<std::optional<std::string>>& cache, int n,
                               const std::function<std::string(int)>& make) const;
  const std::string& colour(bool foreground, int cga) const;

  PaintCaps caps_;
  ColourMode mode_;
  std::array<Look, 256> looks_{};  // by attribute
  std::array<bool, 256> hidden_{};  // the attribute shows no glyph
  std::array<Cell, kRows * kCols> shown_{};
  std::array<bool, kRows * kCols> known_{};
  bool clearFirst_ = true;
  std::optional<Look> pen_;  // nullopt: not known
  int row_ = -1;             // -1: not known
  int col_ = -1;             // -1 with a known row: after the last column
  bool atLastColumn_ = false;  // with col_ -1, as in Run
  int terminalRows_ = kRows;
  int terminalCols_ = kCols;
  // The scroll region the terminal has (0-based rows); nullopt: not known,
  // the next frame sets the whole screen.
  std::optional<std::pair<int, int>> region_;

  mutable std::unordered_map<int, std::string> moveCache_;  // by row * kCols + col
  mutable std::vector<std::optional<std::string>> rowCache_, colCache_;
  mutable std::vector<std::optional<std::string>> upCache_, downCache_, leftCache_, rightCache_, eraseCache_;
  mutable std::vector<std::optional<std::string>> fgCache_, bgCache_;
  mutable std::unordered_map<char32_t, std::string> foreignGlyphs_;  // UTF-8 of characters beyond CP437
};

}  // namespace orv::term

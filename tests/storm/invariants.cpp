/*
 * Checks an editor state against itself and against the screen drawn from it, and returns the
 * first contradiction as one line of text. A snapshot of the fixed rows is taken once at the
 * start; each later check compares the current screen with it. The numbers in the state (lines,
 * margins, block, budget) are checked before the picture, because the screen checks compute their
 * columns from the margins. Nothing is modified: the checker holds const references and reads the
 * video memory directly.
 */
#include "storm/invariants.h"

#include <algorithm>
#include <sstream>

namespace orv::storm {

namespace {

constexpr uint8_t kVertical = 0xB3;
constexpr uint8_t kTrack = 0xB0;
constexpr uint8_t kArrowUp = 0x18;
constexpr uint8_t kArrowDown = 0x19;

// Character and attribute bytes of the columns fromCol to toCol, both included, two bytes per
// cell. Comparing two such strings therefore also catches a change of colour alone.
std::string cells(const Screen& sc, int row, int fromCol, int toCol) {
  const uint8_t* p = sc.video.bytes.data() + VideoMemory::offset(row, fromCol);
  return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(toCol - fromCol + 1) * 2);
}

// Only the characters, every second byte. An empty range gives an empty string, which the left
// margin needs: with leftMargin 0 the caller asks for columns 1 to 0.
std::string chars(const Screen& sc, int row, int fromCol, int toCol) {
  std::string out;
  if (toCol < fromCol) return out;
  out.resize(static_cast<size_t>(toCol - fromCol + 1));
  const uint8_t* p = sc.video.bytes.data() + VideoMemory::offset(row, fromCol);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(p[2 * i]);
  return out;
}

// A number of the status line as drawn (blank, digits, blanks), or -1.
long long statusNumberAt(const Screen& sc, int row, int col) {
  // The field is five cells wide, so 99999 is the largest number it can show. An empty field or a
  // stray character gives -1, which never equals a real page or line.
  std::string t = chars(sc, row, col, col + 4);
  t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
  if (t.empty() || t.size() > 5 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return -1;
  return std::stoll(t);
}

class Checker {
 public:
  Checker(const EditorState& s, const StartScreen& start) : s_(s), start_(start), sc_(s.machine.screen) {}

  // screen() runs only after state() found no fault: with bad margins its string lengths, cast to
  // size_t, could become huge.
  std::string run() {
    state();
    // A modal command (block or format menu, a prefix) waits for its key
    // with its own window over the screen and its own context.
    if (!fault_.empty() || s_.prefix != PrefixMode::None) return fault_;
    if (s_.helpTopic != ScreenContext::MainScreen)
      fail("screen context is \"", contextLabel(s_.helpTopic), "\" on the main screen");
    screen();
    return fault_;
  }

 private:
  const EditorState& s_;
  const StartScreen& start_;
  const Screen& sc_;
  std::string fault_;

  template <typename... T>
  void fail(const T&... parts) {
    // The first fault wins. fail() does not leave the caller, so later checks still run, and their
    // messages are dropped here.
    if (!fault_.empty()) return;
    std::ostringstream o;
    (o << ... << parts);
    fault_ = o.str();
  }

  void state() {
    const Document& b = s_.text;
    const int32_t n = b.lineCount();
    if (n < 1 || n > b.maxLines()) fail("lineCount ", n, " outside 1..", b.maxLines());
    if (s_.view.curLine < 1 || s_.view.curLine > n) fail("curLine ", s_.view.curLine, " outside 1..", n);
    if (s_.view.topLine < 1 || s_.view.curLine < s_.view.topLine || s_.view.curLine > s_.view.bottomLine())
      fail("window from line ", s_.view.topLine, " does not hold curLine ", s_.view.curLine);
    // The 20 text rows are 4 to 23 with the status line in row 2 and the ruler in row 3, or 2 to
    // 21 with the ruler in row 22 and the status line in row 23.
    const int first = s_.rows.statusAtTop ? 4 : 2;
    if (s_.rows.firstText != first || s_.rows.lastText != first + 19 ||
        s_.rows.status != (s_.rows.statusAtTop ? 2 : 23) || s_.rows.ruler != (s_.rows.statusAtTop ? 3 : 22))
      fail("screen rows do not match the status-line position");
    if (s_.layout.leftMargin < 0 || s_.layout.rightMargin > 78 || s_.layout.leftMargin >= s_.layout.rightMargin)
      fail("margins ", s_.layout.leftMargin, "..", s_.layout.rightMargin);
    // Text starts at column leftMargin + 2, after the left border. The cursor may stand one column
    // past the last text column, behind a full line: with margins 0 and 78 it ranges over 2 to 80.
    if (s_.view.curCol < s_.layout.leftMargin + 2 || s_.view.curCol > s_.layout.rightMargin + 2)
      fail("curCol ", s_.view.curCol, " outside ", s_.layout.leftMargin + 2, "..", s_.layout.rightMargin + 2);
    // Three forms are valid: no marks (0, 0), a start without an end yet, and an ordered pair that
    // lies within the document.
    const int32_t bs = s_.text.blockStart(), be = s_.text.blockEnd();
    const bool none = bs == 0 && be == 0;
    const bool open = bs >= 1 && be == 0;
    const bool whole = bs >= 1 && bs <= be && be <= n;
    if (!none && !open && !whole) fail("block ", bs, "..", be, " with lineCount ", n);
    if (b.lastTextLine() > n) fail("text in line ", b.lastTextLine(), " beyond lineCount ", n);
    if (b.bytesUsed() > s_.machine.textBudget)
      fail("text uses ", b.bytesUsed(), " bytes of a budget of ", s_.machine.textBudget);
    const int width = s_.layout.rightMargin - s_.layout.leftMargin;
    for (int32_t k = 1; k <= n && fault_.empty(); ++k)
      if (b.length(k) > width) fail("line ", k, " has ", b.length(k), " characters, wider than ", width);
  }

  void screen() {
    if (cells(sc_, 24, 1, 80) + cells(sc_, 25, 1, 80) != start_.keyLines) fail("key lines changed");
    if (cells(sc_, 1, 1, 60) != start_.title) fail("title row changed");
    const int row = s_.rows.status;
    if (sc_.charAt(row, 4) != kVertical || chars(sc_, row, 61, 62) != "Se" ||
        chars(sc_, row, 68, 69) != "Ze" || chars(sc_, row, 75, 76) != "Sp")
      fail("status line frame broken: |", chars(sc_, row, 1, 80), "|");
    // Six indicators of three cells fill columns 43 to 60. The literals are split because a hex
    // escape would otherwise swallow a following B, F or A as another digit.
    if (chars(sc_, row, 43, 60) != "\xDE" "B\xDD\xDE" "F\xDD\xDE" "I\xDD\xDE" "S\xDD\xDE" "A\xDD\xDE" "K\xDD")
      fail("status indicators broken: |", chars(sc_, row, 43, 60), "|");
    const int32_t perPage = std::max(1, s_.layout.linesPerPage);
    const long long page = 1 + (s_.view.curLine - 1) / perPage;
    const long long line = s_.view.curLine - perPage * (page - 1);
    const long long shownPage = statusNumberAt(sc_, row, 63), shownLine = statusNumberAt(sc_, row, 70);
    if (page < 100000 && shownPage != page) fail("status shows page ", shownPage, ", cursor is on page ", page);
    if (line < 100000 && shownLine != line)
      fail("status shows line ", shownLine, ", cursor is on line ", line, " of its page (curLine ", s_.view.curLine, ")");

    const int L = s_.layout.leftMargin, R = s_.layout.rightMargin;
    const ColourSet& c = s_.colours;
    if (sc_.charAt(s_.rows.ruler, L + 1) != kVertical || sc_.charAt(s_.rows.ruler, R + 2) != kVertical)
      fail("ruler borders broken: |", chars(sc_, s_.rows.ruler, 1, 80), "|");
    const uint8_t track = makeAttr(c.colorFrame, c.colorBackground);
    // The thumb is a track cell with its two colours swapped; the character stays the same, so
    // only the attribute tells them apart.
    const uint8_t thumb = makeAttr(c.colorBackground, c.colorFrame);
    int thumbs = 0;
    std::string thumbRows;
    for (int i = 0; i < 20 && fault_.empty(); ++i) {
      const int r = s_.rows.firstText + i;
      const int32_t n = s_.view.topLine + i;
      auto rowChars = [&] { return chars(sc_, r, 1, 80); };
      if (chars(sc_, r, 1, L) != std::string(static_cast<size_t>(L), ' ') || sc_.charAt(r, L + 1) != kVertical)
        fail("left border of row ", r, " broken: |", rowChars(), "|");
      const uint8_t bar = sc_.charAt(r, R + 2);
      if (i == 0 && bar != kArrowUp) fail("no scroll arrow up in row ", r);
      if (i == 19 && bar != kArrowDown) fail("no scroll arrow down in row ", r);
      if (i > 0 && i < 19) {
        const uint8_t a = sc_.attrAt(r, R + 2);
        if (bar != kTrack || (a != track && a != thumb)) fail("scroll bar broken in row ", r, ": |", rowChars(), "|");
        if (a == thumb) {
          ++thumbs;
          thumbRows += " " + std::to_string(r);
        }
      }
      // Columns R + 3 to 80 are 78 - R cells; with R at 78 the bar is in column 80 and nothing is
      // left to check.
      if (R < 78 && chars(sc_, r, R + 3, 80) != std::string(static_cast<size_t>(78 - R), ' '))
        fail("right of the scroll bar in row ", r, " not blank: |", rowChars(), "|");
      // The line is cut or padded to the text width, so leftovers of a longer line drawn earlier
      // count as a fault.
      std::string want(s_.text.line(n).substr(0, static_cast<size_t>(R - L)));
      want.resize(static_cast<size_t>(R - L), ' ');
      if (chars(sc_, r, L + 2, R + 1) != want)
        fail("row ", r, " does not show line ", n, ": |", rowChars(), "| instead of |", want, "|");
      const uint8_t attr = inBlock(s_, n) ? makeAttr(c.colorBlockFg, c.colorBlockBg)
                                          : makeAttr(c.colorText, c.colorBackground);
      // Misspelt words outside the block in their own colours, as far as
      // their verdicts are in.
      const uint8_t marked =
          makeAttr(c.colorSpellingFg, c.colorSpellingBg < 0 ? c.colorBackground : c.colorSpellingBg);
      // Indexed by position in the line, where 0 is screen column L + 2. Spans exclude their end
      // and are clipped to the vector's size.
      std::vector<bool> inMark(static_cast<size_t>(R - L + 1), false);
      // Block colours take precedence, so no word is expected to be marked there.
      if (!inBlock(s_, n))
        for (const WordSpan& w : s_.spelling.misspelt(s_.text, n, R - L, s_.spelling.shownMarks(i, n)))
          for (uint32_t k = w.from; k < w.to && k < inMark.size(); ++k) inMark[k] = true;
      for (int col = L + 2; col <= R + 1 && fault_.empty(); ++col)
        if (sc_.attrAt(r, col) != (inMark[static_cast<size_t>(col - L - 2)] ? marked : attr))
          fail("row ", r, " column ", col, " in the wrong colours for line ", n, inBlock(s_, n) ? " (in the block)" : "",
               inMark[static_cast<size_t>(col - L - 2)] ? " (a misspelt word)" : "");
    }
    // A configuration may give the thumb the track's colours; then only the
    // cell the thumb was drawn in can tell where it is.
    const bool sameColours = track == thumb;
    if (fault_.empty() && sameColours &&
        (s_.rows.thumb <= s_.rows.firstText || s_.rows.thumb >= s_.rows.firstText + 19 ||
         sc_.charAt(s_.rows.thumb, R + 2) != kTrack))
      fail("scroll-bar thumb not in the track (thumbRow ", s_.rows.thumb, ")");
    // With distinct colours exactly one of the 18 cells between the arrows must be the thumb; none
    // or two is a fault.
    if (fault_.empty() && !sameColours && thumbs != 1)
      fail(thumbs, " scroll-bar thumbs (rows", thumbRows, ", thumbRow ", s_.rows.thumb, ")");
  }
};

}  // namespace

// The ranges must match those that screen() compares, or every later check would report a change.
StartScreen takeStartScreen(const EditorState& s) {
  const Screen& sc = s.machine.screen;
  return {cells(sc, 24, 1, 80) + cells(sc, 25, 1, 80), cells(sc, 1, 1, 60)};
}

std::string checkInvariants(const EditorState& s, const StartScreen& start) {
  return Checker(s, start).run();
}

}  // namespace orv::storm

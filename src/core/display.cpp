#include "core/display.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/machine/cp437.h"
#include "platform/machine/keys.h"
#include "core/string_helpers.h"
#include "platform/disk/dos_path.h"

namespace orv {

namespace {

// Codes above 0x7F are negative where char is signed, so these are cast to uint8_t before they go
// to putChar or are compared with a screen cell.
constexpr char kVertical = '\xB3';    // │
constexpr char kTrack = '\xB0';       // ░
constexpr char kRightHalf = '\xDE';   // ▐
constexpr char kLeftHalf = '\xDD';    // ▌
constexpr char kArrowUp = '\x18';
constexpr char kArrowDown = '\x19';

}  // namespace

// The entries hold member pointers, not keys, so the static table stays valid when the
// configuration changes: drawMainScreen looks each key up in s.config at the moment it draws.
const std::vector<KeyLineLabel>& keyLineLabels() {
  using C = EditorConfig;
  // A hex escape in a label takes in every hex digit that follows. "\x84nder" works because n is
  // none; a label with a to f or a digit right after the code must be split into two literals.
  static const std::vector<KeyLineLabel> labels = {
      {24, 1, &C::keyHelp, 5, "- Hilfe", 2, 11},
      {24, 13, &C::keySave, 17, "- Speichern", 14, 27},
      {24, 29, &C::keyLoad, 33, "- Laden", 30, 39},
      {24, 41, &C::keyPrint, 45, "- Drucken", 42, 53},
      {24, 55, &C::keyGraphics, 59, "- Grafik", 56, 66},
      {24, 68, &C::keyMargins, 72, "- R\x84nder ", 69, 79},
      {25, 1, &C::keyBlockMark, 5, "- Block A-E", 2, 15},
      {25, 17, &C::keyStatusLine, 21, "- Statuszeile", 18, 33},
      {25, 35, &C::keyCalculator, 39, "- Taschenrechner", 36, 54},
      {25, 56, &C::keyNewDoc, 61, "- Neu", 57, 65},
      {25, 66, &C::keyExit, 74, "- Ende", 68, 79},
  };
  return labels;
}

// The order here is the order on screen: button i has its letter in column 43 + 1 + 3 * i, so 'S'
// (i = 3) stands in column 53. Six buttons fill columns 43 to 60 and the "Se" field starts at 61,
// so a seventh would run into it.
const std::array<StatusButton, 6>& statusButtons() {
  using C = EditorConfig;
  static const std::array<StatusButton, 6> buttons = {{
      {'B', &C::keyBlockMenu},
      {'F', &C::keyFormatMenu},
      {'I', &C::keyInfoScreen},
      {'S', &C::keyPreview},
      {'A', &C::keyAsciiTable},
      {'K', &C::keyCalendar},
  }};
  return buttons;
}

namespace {

// The text of a line as it fits between the border and the scroll bar;
// longer lines are clipped there so they never cover the scroll bar.
std::string visiblePart(const EditorState& s, const std::string& text) {
  // Columns L+2 to R+1 are R - L cells: margins 0 and 78 give 78 cells, columns 2 to 79. The lower
  // bound of 0 keeps crossed margins from turning into a huge size_t in substr.
  int width = std::max(0, s.layout.rightMargin - s.layout.leftMargin);
  if (static_cast<int>(text.size()) <= width) return text;
  return text.substr(0, static_cast<size_t>(width));
}

// A status number: blank, digits, blank, padded so that a shorter number
// covers a longer one. A number past the five cells is shown in thousands
// ("123k") or millions ("12M"), rounded down: its tail alone would read as
// a small number, and the field must not grow into "Ze".
std::string statusNumber(long long n) {
  std::string d = std::to_string(n);
  if (d.size() > 5) d = n < 10'000'000 ? std::to_string(n / 1000) + "k" : std::to_string(n / 1'000'000) + "M";
  if (d.size() <= 3) return " " + d + " " + std::string(3 - d.size(), ' ');
  if (d.size() == 4) return d + " ";
  return d.substr(0, 5);
}

}  // namespace

namespace {

std::array<int, 4> windowColours(const ColourSet& c) {
  return {c.colorText, c.colorBackground, c.colorBlockFg, c.colorBlockBg};
}

// What the window is drawn from, as it is now.
void notePainted(EditorState& s) {
  WindowPaint& p = s.painted;
  p.valid = true;
  p.topLine = s.view.topLine;
  p.curLine = s.view.curLine;
  p.firstRow = s.rows.firstText;
  p.leftMargin = s.layout.leftMargin;
  p.rightMargin = s.layout.rightMargin;
  p.linesPerPage = s.layout.linesPerPage;
  p.blockStart = s.text.blockStart();
  p.blockEnd = s.text.blockEnd();
  p.colours = windowColours(s.colours);
  // A dialog that gives back the rows it covered knows by this that its
  // copy is older than what was painted meanwhile.
  ++p.paints;
}

// Every row must be drawn: the window moved (a scroll), or its place, width
// or colours changed.
bool windowMoved(const EditorState& s) {
  const WindowPaint& p = s.painted;
  return !p.valid || p.topLine != s.view.topLine || p.firstRow != s.rows.firstText ||
         p.leftMargin != s.layout.leftMargin || p.rightMargin != s.layout.rightMargin ||
         p.colours != windowColours(s.colours);
}

}  // namespace

int32_t linesPerTrackRow(const Document& text) {
  // The track is the window's rows between the two arrows.
  return std::max<int32_t>(1, text.lineCount() / (kTextRows - 2));
}

namespace {

// The row of the scroll bar's thumb for the window and the cursor.
int thumbRow(const EditorState& s) {
  const int32_t k = linesPerTrackRow(s.text);
  int64_t t = (k == 1) ? s.rows.firstText + 1 : s.view.topLine / k + s.rows.firstText + 1;
  if (s.view.curLine >= s.text.lineCount())
    t = s.rows.lastText - 1;
  else
    t = std::min<int64_t>(t, s.rows.lastText - 1);
  return static_cast<int>(t);
}

}  // namespace

// Only sets the pen for what is printed next. drawTextRow and drawCursorLine both go through here,
// so a marked line keeps its block colours while it is edited.
void setLineColours(EditorState& s, int32_t n) {
  if (inBlock(s, n))
    s.screen().color(s.colours.colorBlockFg, s.colours.colorBlockBg);
  else
    s.screen().color(s.colours.colorText, s.colours.colorBackground);
}

void drawMainScreen(EditorState& s) {
  Screen& sc = s.screen();
  const ColourSet& c = s.colours;
  if (s.doc.name.empty()) s.doc.name = "NEU.ASC";
  sc.color(c.colorText, c.colorBackground);
  sc.cls();
  sc.color(c.colorKeyName, c.colorFrame);
  sc.printAt(25, 1, std::string(80, ' '));
  sc.printAt(24, 1, std::string(80, ' '));
  sc.showCursor(false);
  sc.setCursorShape(6, 7);
  sc.printAt(1, 1, " ORVELL-EDT" + std::string(69, ' '));
  sc.color(c.colorKeyLabel, c.colorFrame);
  for (const KeyLineLabel& k : keyLineLabels()) sc.printAt(k.row, k.labelCol, k.label);
  sc.printAt(1, 13, "V5.6");
  sc.color(c.colorKeyName, c.colorFrame);
  for (const KeyLineLabel& k : keyLineLabels()) {
    KeyCode key = s.config.*k.key;
    renderKeyName(sc, key, k.row, k.nameCol);
  }
  drawStatusFrame(s);
  // The cleared rows are the window of the empty text a start begins with.
  s.text.takeDirty();
  notePainted(s);
}

void drawStatusPath(EditorState& s) {
  s.screen().color(s.colours.colorStatus, s.colours.colorBackground);
  // A file that is not written the DOS way says how it is: "UTF-8", "LF".
  std::string format;
  if (s.doc.encoding != TextEncoding::Cp437) format = "UTF-8";
  if (s.doc.lineEnd == "\n") format += format.empty() ? "LF" : " LF";
  const std::string path = joinDosPath(s.doc.dir, s.doc.name);
  // The path field is columns 5 to 42, 38 cells, right up to the first button. A format note takes
  // its room from the path: "UTF-8 LF" has 8 characters, which leaves 38 - 8 - 1 = 29 for the
  // path.
  if (format.empty()) {
    s.screen().printAt(s.rows.status, 5, fitText(path, 38));
  } else {
    const int room = 38 - static_cast<int>(format.size()) - 1;
    s.screen().printAt(s.rows.status, 5, fitText(path, room) + " " + format);
  }
}

void drawStatusFrame(EditorState& s) {
  Screen& sc = s.screen();
  const ColourSet& c = s.colours;
  const int row = s.rows.status;
  sc.color(c.colorIndicatorBg, c.colorBackground);
  const int buttons = static_cast<int>(statusButtons().size());
  // Six buttons give last = 43 + 18 - 1 = 60. Between two letters the right edge of one button and
  // the left edge of the next share the gap, as in columns 45 and 46; only the outermost edges are
  // drawn outside the loop.
  const int last = kStatusButtonsColumn + kStatusButtonWidth * buttons - 1;
  sc.putChar(row, kStatusButtonsColumn, static_cast<uint8_t>(kRightHalf));
  for (int col = kStatusButtonsColumn + 2; col < last; col += kStatusButtonWidth) {
    sc.putChar(row, col, static_cast<uint8_t>(kLeftHalf));
    sc.putChar(row, col + 1, static_cast<uint8_t>(kRightHalf));
  }
  sc.putChar(row, last, static_cast<uint8_t>(kLeftHalf));
  sc.color(c.colorIndicatorFg, c.colorIndicatorBg);
  for (int i = 0; i < buttons; ++i)
    sc.putChar(row, kStatusButtonsColumn + 1 + kStatusButtonWidth * i,
               static_cast<uint8_t>(statusButtons()[static_cast<size_t>(i)].letter));
  sc.color(c.colorFrame, c.colorBackground);
  sc.printAt(row, 1, std::string("   ") + kVertical);
  // The blanks after "Se", "Ze" and "Sp" are the number fields at columns 63, 70 and 77. They are
  // filled by drawPageLine and drawColumnMark, so moving a caption means moving those columns too.
  sc.printAt(row, 61, "Se     Ze     Sp    ");
  drawStatusPath(s);
  drawFrame(s);
}

namespace {

// While hyphenation is on the ruler says so, at its right end inside the
// margins, over the fill (and the tab stops there).
std::string shownRuler(const EditorState& s) {
  std::string ruler = s.layout.rulerLine;
  if (!s.hyphenation.on) return ruler;
  static constexpr std::string_view kNote = " Silbentrennung ";
  const int end = s.layout.rightMargin + 1;  // the last text column's place
  const int from = end - static_cast<int>(kNote.size());
  if (from <= s.layout.leftMargin + 1 || end > static_cast<int>(ruler.size())) return ruler;
  ruler.replace(static_cast<size_t>(from), kNote.size(), kNote);
  return ruler;
}

}  // namespace

void drawFrame(EditorState& s) {
  Screen& sc = s.screen();
  const ColourSet& c = s.colours;
  const int L = s.layout.leftMargin, R = s.layout.rightMargin;
  sc.showCursor(false);
  sc.color(c.colorStatus, c.colorBackground);
  sc.printAt(s.rows.ruler, 1, shownRuler(s));
  sc.color(c.colorFrame, c.colorBackground);
  const std::string rightBlanks(static_cast<size_t>(std::max(0, 78 - R)), ' ');
  for (int row = s.rows.firstText + 1; row <= s.rows.lastText - 1; ++row)
    sc.printAt(row, R + 2, kTrack + rightBlanks);
  if (R < 78) {
    sc.printAt(s.rows.lastText, R + 3, rightBlanks);
    sc.printAt(s.rows.firstText, R + 3, rightBlanks);
  }
  const std::string border = std::string(static_cast<size_t>(std::max(0, L)), ' ') + kVertical;
  for (int row = s.rows.firstText; row <= s.rows.lastText; ++row) sc.printAt(row, 1, border);
  sc.putChar(s.rows.ruler, L + 1, static_cast<uint8_t>(kVertical));
  sc.putChar(s.rows.ruler, R + 2, static_cast<uint8_t>(kVertical));
  sc.color(c.colorIndicatorFg, c.colorIndicatorBg);
  sc.putChar(s.rows.firstText, R + 2, static_cast<uint8_t>(kArrowUp));
  sc.putChar(s.rows.lastText, R + 2, static_cast<uint8_t>(kArrowDown));
  drawScrollBar(s);
}

namespace {

// The misspelt words of line n over its row (shown cells only); the block's
// colours stay as they are.
void drawSpellingMarks(EditorState& s, int row, int32_t n, size_t shown) {
  const int i = row - s.rows.firstText;
  SpellMarks& m = s.spelling;
  if (!m.active() || inBlock(s, n)) {
    m.drawn(i, n, {});
    return;
  }
  const LineView line = s.text.line(n);
  std::vector<WordSpan> marks = m.misspelt(s.text, n, lineWidth(s), m.shownMarks(i, n));
  if (!marks.empty()) {
    const ColourSet& c = s.colours;
    s.screen().color(c.colorSpellingFg, c.colorSpellingBg < 0 ? c.colorBackground : c.colorSpellingBg);
    for (const WordSpan& w : marks) {
      if (w.from >= shown) break;
      const std::string_view word = std::string_view(line).substr(w.from, std::min<size_t>(w.to, shown) - w.from);
      printCodes(s.screen(), row, s.layout.leftMargin + 2 + static_cast<int>(w.from), word, s.text.charset());
    }
    setLineColours(s, n);
  }
  m.drawn(i, n, std::move(marks));
}

}  // namespace

void drawTextRow(EditorState& s, int row, int32_t n) {
  const int L = s.layout.leftMargin, R = s.layout.rightMargin;
  setLineColours(s, n);
  std::string text = visiblePart(s, s.text.line(n));
  text.resize(static_cast<size_t>(std::max(0, R - L)), ' ');
  printCodes(s.screen(), row, L + 2, text, s.text.charset());
  drawSpellingMarks(s, row, n, text.size());
}

void printCodes(Screen& sc, int row, int col, std::string_view codes, const CharSet& cs) {
  sc.printAt(row, col, codes);
  if (!cs.isUnicode()) return;
  // A UTF-8 document's codes that stand for another character than their
  // CP437 one show it; a tab shows as in a DOS document.
  for (size_t i = 0; i < codes.size(); ++i) {
    const auto code = static_cast<uint8_t>(codes[i]);
    const char32_t glyph = cs.glyphOf(code);
    if (glyph < 0x20 || glyph == cp437ToUnicode(code)) continue;
    const std::optional<uint8_t> stand = unicodeToCp437(glyph);
    sc.putGlyph(row, col + static_cast<int>(i), glyph, stand.value_or('?'));
  }
}


void redrawWindow(EditorState& s) {
  s.screen().showCursor(false);
  for (int i = 0; i < kTextRows; ++i) drawTextRow(s, s.rows.firstText + i, s.view.topLine + i);
  // Every row now shows its line as it is, with its marks.
  s.text.takeDirty();
  s.spelling.takeRecheck();
  notePainted(s);
  drawScrollBar(s);
}

void paintChanges(EditorState& s) {
  s.spelling.followCursor(s.text, s.view.curLine, textIndex(s) - 1, lineWidth(s));
  if (windowMoved(s)) {
    // Drawn whole into video memory; the terminal is sent a scroll.
    redrawWindow(s);
    return;
  }
  WindowPaint& p = s.painted;
  const View& v = s.view;
  const int32_t top = v.topLine, bottom = v.bottomLine();
  bool drew = false;
  std::array<bool, kTextRows> drawn{};
  auto draw = [&](int32_t n) {
    const size_t i = static_cast<size_t>(n - top);
    if (drawn[i]) return;
    drawn[i] = true;
    drew = true;
    drawTextRow(s, s.rows.firstText + static_cast<int>(i), n);
  };
  // A word broken at a line's end is judged with the next line's first:
  // the lines beside a change may get other marks.
  auto markedBesides = [&](int32_t n) {
    if (n < top || n > bottom || drawn[static_cast<size_t>(n - top)]) return;
    if (s.spelling.rowDiffers(static_cast<int>(n - top), n, s.text, lineWidth(s), !inBlock(s, n))) draw(n);
  };
  if (!s.text.dirty().empty()) {
    for (const DirtyLines::Range& r : s.text.takeDirty()) {
      for (int32_t n = std::max(r.first, top); n <= std::min(r.last, bottom); ++n) draw(n);
      if (s.spelling.active()) {
        markedBesides(r.first - 1);
        if (r.last != DirtyLines::kToEnd) markedBesides(r.last + 1);
      }
    }
  }
  // Lines that came into the block or left it change their colours.
  if (p.blockStart != s.text.blockStart() || p.blockEnd != s.text.blockEnd()) {
    for (int32_t n = top; n <= bottom; ++n) {
      const bool was = p.blockStart <= n && n <= p.blockEnd;
      if (was != s.text.inBlock(n)) draw(n);
    }
  }
  // Rows whose words got other verdicts, or whose typed word was left.
  if (s.spelling.takeRecheck()) {
    for (int32_t n = top; n <= bottom; ++n) {
      const int i = static_cast<int>(n - top);
      if (!drawn[static_cast<size_t>(i)] &&
          s.spelling.rowDiffers(i, n, s.text, lineWidth(s), !inBlock(s, n)))
        draw(n);
    }
  }
  if (drew) s.screen().showCursor(false);
  const bool lineMoved = p.curLine != v.curLine || p.linesPerPage != s.layout.linesPerPage;
  notePainted(s);
  if (thumbRow(s) != s.rows.thumb)
    drawScrollBar(s);
  else if (lineMoved)
    drawPageLine(s);
  else
    drawColumnMark(s);
}

void markWindowCovered(EditorState& s) { s.painted.valid = false; }



void drawScrollBar(EditorState& s) {
  Screen& sc = s.screen();
  const ColourSet& c = s.colours;
  const int R = s.layout.rightMargin;
  if (s.rows.thumb < s.rows.firstText) s.rows.thumb = s.rows.firstText + 1;
  const int t = thumbRow(s);
  // The whole track, not only the old thumb: rows a dialog saved and gave
  // back may hold a thumb from before.
  sc.color(c.colorFrame, c.colorBackground);
  for (int row = s.rows.firstText + 1; row <= s.rows.lastText - 1; ++row)
    sc.putChar(row, R + 2, static_cast<uint8_t>(kTrack));
  sc.color(c.colorBackground, c.colorFrame);
  sc.putChar(t, R + 2, static_cast<uint8_t>(kTrack));
  s.rows.thumb = t;
  drawPageLine(s);
}

void moveThumbInRows(EditorState& s, int oldRow, int fromRow, int toRow) {
  Screen& sc = s.screen();
  const int column = s.layout.rightMargin + 2;
  // These attributes must match the colours drawScrollBar uses, since a cell is recognised as
  // track or thumb by its exact attribute.
  const uint8_t track = makeAttr(s.colours.colorFrame, s.colours.colorBackground);
  const uint8_t thumb = makeAttr(s.colours.colorBackground, s.colours.colorFrame);
  // A cell that shows something else (a box over the bar) stays as it is.
  auto swap = [&](int row, uint8_t from, uint8_t to) {
    if (row < fromRow || row > toRow || row <= s.rows.firstText || row >= s.rows.lastText) return;
    if (sc.charAt(row, column) != static_cast<uint8_t>(kTrack) || sc.attrAt(row, column) != from) return;
    sc.fill(row, row, column, column, static_cast<uint8_t>(kTrack), to);
  };
  if (oldRow == s.rows.thumb) return;
  swap(oldRow, thumb, track);
  swap(s.rows.thumb, track, thumb);
}

void drawPageLine(EditorState& s) {
  const int32_t perPage = std::max(1, s.layout.linesPerPage);
  const int32_t page = 1 + (s.view.curLine - 1) / perPage;
  const int32_t lineInPage = s.view.curLine - perPage * (page - 1);
  Screen& sc = s.screen();
  sc.color(s.colours.colorStatus, s.colours.colorBackground);
  sc.showCursor(false);
  sc.printAt(s.rows.status, 63, statusNumber(page));
  sc.printAt(s.rows.status, 70, statusNumber(lineInPage));
  // Whoever draws the numbers, the repaint knows what they show.
  s.painted.curLine = s.view.curLine;
  s.painted.linesPerPage = s.layout.linesPerPage;
  drawColumnMark(s);
}

void drawColumnMark(EditorState& s) {
  Screen& sc = s.screen();
  const ColourSet& c = s.colours;
  const int L = s.layout.leftMargin, R = s.layout.rightMargin;
  sc.color(c.colorStatus, c.colorBackground);
  sc.showCursor(false);
  sc.printAt(s.rows.status, 77, " " + std::to_string(s.view.curCol - 1) + " ");
  if (!s.ruler.markOff) {
    size_t old = static_cast<size_t>(s.ruler.markCol);
    const std::string ruler = shownRuler(s);
    char under = old < ruler.size() ? ruler[old] : ' ';
    // After a margin change the old place may be where a border now stands.
    if (s.ruler.markCol + 1 > L + 1 && s.ruler.markCol + 1 < R + 2)
      sc.putChar(s.rows.ruler, s.ruler.markCol + 1, static_cast<uint8_t>(under));
    int col = s.view.curCol;
    if (col < L + 2) col = L + 2;
    else if (col > R + 1) col = R + 1;
    sc.color(c.colorMessageBg, c.colorBackground);
    sc.putChar(s.rows.ruler, col, static_cast<uint8_t>(s.ruler.markChar[0]));
  }
  s.ruler.markCol = s.view.curCol - 1;
  if (s.ruler.markCol == L) s.ruler.markCol = L + 1;
  if (s.ruler.markCol > R) s.ruler.markCol = R;
  sc.color(c.colorText, c.colorBackground);
}

void toggleStatusPosition(EditorState& s) {
  setStatusPosition(s, !s.rows.statusAtTop);
  // The text moves by the two rows the status line and the ruler left.
  s.rows.thumb += s.rows.statusAtTop ? 2 : -2;
  fillRulerFor(s.layout.rulerLine, s.rows.statusAtTop);
}

void fillRulerFor(std::string& rulerLine, bool statusAtTop) {
  if (statusAtTop)
    std::replace(rulerLine.begin(), rulerLine.end(), '.', '~');
  else
    std::replace(rulerLine.begin(), rulerLine.end(), '~', '.');
}

void setCursorShape(EditorState& s, bool insert) {
  const bool thin = (s.config.cursorShapeMode == 1) == insert;
  s.screen().setCursorShape(thin ? 6 : 4, 7);
}

void toggleInsertMode(EditorState& s) {
  s.insertMode = !s.insertMode;
  setCursorShape(s, s.insertMode);
}

void showPrefixIndicator(EditorState& s, const char* text) {
  s.screen().color(s.colours.colorText + 16, s.colours.colorBackground);
  // drawStatusFrame leaves columns 1 to 3 blank and puts a line in column 4, so two characters fit
  // here.
  s.screen().printAt(s.rows.status, 2, text);
}

}  // namespace orv

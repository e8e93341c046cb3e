/*
 * Turns text lines into rows of tiny marks and keeps track of which lines belong on the screen. A
 * table gives each CP437 code its mark, drawMark paints it, and previewCodes first brings the
 * codes of a Unicode document into that table's range. The pager's draw and its paging methods
 * share state: draw advances firstLine_ and leaves in rowCounter_ whether the rows ran out, and
 * pageDown decides from both what comes next. So each page turn needs one draw before the next
 * turn.
 */
#include "print/preview_page.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/machine/unicode_text.h"

namespace orv {

namespace {

// How each code page 437 character is drawn.
enum class Mark : uint8_t {
  Small, Tall, None, Dot, Dash, Underscore, Top, Apostrophe,
  Horizontal, Vertical, RightTee, TopLeft, TopRight, BottomLeft, BottomRight,
  TeeDown, TeeUp, LeftTee, Cross,
};

// Codes that no call names stay Small. Capital umlauts are named as Tall: 142 gets the high mark,
// while its small form 132 keeps the low one.
std::array<Mark, 256> buildMarks() {
  std::array<Mark, 256> m;
  m.fill(Mark::Small);  // umlauts and everything not named below
  auto set = [&](std::initializer_list<int> codes, Mark mark) {
    for (int c : codes) m[static_cast<size_t>(c)] = mark;
  };
  auto range = [&](int from, int to, Mark mark) {
    for (int c = from; c <= to; ++c) m[static_cast<size_t>(c)] = mark;
  };
  range(65, 93, Mark::Tall);
  range(48, 57, Mark::Tall);
  set({21, 33, 35, 36, 37, 38, 40, 41, 47, 60, 62, 63}, Mark::Tall);
  set({123, 124, 125, 128, 142, 143, 144, 146, 153, 154, 156, 157, 158, 159, 165, 168, 171, 172, 173,
       176, 177, 178, 219, 221, 222, 225, 228, 234, 238, 239, 244, 245, 251},
      Mark::Tall);
  set({32, 255}, Mark::None);
  set({44, 46, 59}, Mark::Dot);
  set({45, 61, 236, 247, 254}, Mark::Dash);
  set({95}, Mark::Underscore);
  set({34, 94, 126, 223, 252, 253}, Mark::Top);
  set({39, 96, 248}, Mark::Apostrophe);
  set({196, 205}, Mark::Horizontal);
  set({179, 186}, Mark::Vertical);
  set({180, 181, 182, 185}, Mark::RightTee);
  set({201, 213, 214, 218}, Mark::TopLeft);
  set({183, 184, 187, 191}, Mark::TopRight);
  set({192, 200, 211, 212}, Mark::BottomLeft);
  set({188, 189, 190, 217}, Mark::BottomRight);
  set({194, 203, 209, 210}, Mark::TeeDown);
  set({193, 202, 207, 208}, Mark::TeeUp);
  set({195, 198, 199, 204}, Mark::LeftTee);
  set({197, 206, 215, 216}, Mark::Cross);
  range(97, 122, Mark::Small);
  set({42, 43, 58}, Mark::Small);
  return m;
}

const std::array<Mark, 256>& marks() {
  static const std::array<Mark, 256> table = buildMarks();
  return table;
}

}  // namespace

int32_t PreviewLayout::pageLength() const {
  // No page length: the print run prints without page breaks, so the whole
  // text is one page.
  return linesPerPage > 0 ? linesPerPage : std::max<int32_t>(lineCount, 1);
}

// Rounds up, with at least one page. At 60 lines per page, 121 lines give 2 + 1 = 3 pages; 120
// lines give 2 + 1, less one for the even division, so 2; an empty text gives 0, raised to 1.
int PreviewLayout::pageCount() const {
  const int32_t length = pageLength();
  int32_t n = lineCount / length + 1;
  if (lineCount % length == 0) --n;
  return static_cast<int>(std::max<int32_t>(n, 1));
}

int previewMarkColour(GraphicsMode mode) { return mode == GraphicsMode::Ega16 ? 1 : 0; }

// Needs the graphics mode already set, since the colour depends on it. The block is 3 pixels wide
// and 4 high; the small stamp is its upper three rows. The block stays on the screen until a page
// is drawn over it.
PreviewStamps prepareStamps(GraphicsScreen& g) {
  PreviewStamps st;
  st.colour = previewMarkColour(g.mode());
  g.fillBox(30, 70, 32, 73, st.colour);
  st.small = g.getBlock(30, 70, 32, 72);
  st.tall = g.getBlock(30, 70, 32, 73);
  return st;
}

void drawMark(GraphicsScreen& g, uint8_t ch, int x, int y, const PreviewStamps& st) {
  const int c = st.colour;
  auto H = [&](int a, int b, int r) { g.line(x + a, y + r, x + b, y + r, c); };
  auto V = [&](int col, int r1, int r2) { g.line(x + col, y + r1, x + col, y + r2, c); };
  auto P = [&](int col, int r) { g.pset(x + col, y + r, c); };
  switch (marks()[ch]) {
    // One row lower than the tall stamp, so both end on row 3 of the cell and stand on the same
    // base line.
    case Mark::Small: g.putBlock(x, y + 1, st.small); break;
    case Mark::Tall: g.putBlock(x, y, st.tall); break;
    case Mark::None: break;
    case Mark::Dot: P(1, 3); break;
    case Mark::Dash: H(0, 2, 2); break;
    case Mark::Underscore: H(0, 2, 3); break;
    case Mark::Top: g.fillBox(x, y, x + 2, y + 1, c); break;
    case Mark::Apostrophe: P(1, 0), P(1, 1); break;
    // Line graphics start one pixel before their cell to close the gap between cells. At x = 100
    // this covers 99 to 102, and the next cell goes on at 103. Vertical lines do the same from row
    // -1 to 3 in a cell of 5 rows.
    case Mark::Horizontal: H(-1, 2, 1); break;
    case Mark::Vertical: V(1, -1, 3); break;
    case Mark::RightTee: V(1, -1, 3), H(-1, 0, 1); break;
    case Mark::TopLeft: V(1, 1, 3), P(2, 1); break;
    case Mark::TopRight: H(-1, 1, 1), V(1, 2, 3); break;
    case Mark::BottomLeft: V(1, -1, 1), P(2, 1); break;
    case Mark::BottomRight: H(-1, 1, 1), V(1, -1, 0); break;
    case Mark::TeeDown: H(-1, 2, 1), V(1, 2, 3); break;
    case Mark::TeeUp: H(-1, 2, 1), V(1, -1, 0); break;
    case Mark::LeftTee: V(1, -1, 3), P(2, 1); break;
    case Mark::Cross: H(-1, 2, 1), V(1, -1, 3); break;
  }
}

// Replaces code by code, so the length and with it every column stays the same.
std::string previewCodes(const CharSet& cs, std::string_view codes) {
  std::string out(codes);
  if (!cs.isUnicode()) return out;
  for (char& c : out) {
    const auto code = static_cast<uint8_t>(c);
    if (const std::optional<uint8_t> dos = cs.cp437Of(code)) {
      c = static_cast<char>(*dos);
      continue;
    }
    const char32_t ch = cs.charOf(code);
    switch (ch) {
      case U'\u201E': case U'\u201A': c = ','; break;
      case U'\u201C': case U'\u201D': case U'\u201F': c = '"'; break;
      case U'\u2018': case U'\u2019': case U'\u201B': c = '\''; break;
      case U'\u2010': case U'\u2011': case U'\u2012': case U'\u2013': case U'\u2014': case U'\u2015':
      case U'\u2212': c = '-'; break;
      case U'\u2026': c = '.'; break;
      // Only the height of the mark counts here: a small letter becomes a low mark, while capitals
      // and signs that are not letters become a high one.
      default: c = isLetter(ch) && lowerCase(ch) == ch ? 'a' : 'A';
    }
  }
  return out;
}

void drawPreviewLine(GraphicsScreen& g, const std::string& line, int leftMargin, int y,
                     const PreviewStamps& stamps) {
  // x moves on before each mark, so with a left margin of 10 the first character stands at 27 + 40
  // + 4 = 71. Nothing here checks the right edge; the clip set by draw cuts long lines.
  int x = 27 + 4 * leftMargin;
  size_t i = 0;
  while (i < line.size() && line[i] == ' ') {
    x += 4;
    ++i;
  }
  for (; i < line.size(); ++i) {
    x += 4;
    drawMark(g, static_cast<uint8_t>(line[i]), x, y, stamps);
  }
}

PreviewPager::PreviewPager(const PreviewLayout& layout, int page)
    : layout_(layout), length_(layout.pageLength()) {
  showPage(std::clamp(page, 1, layout_.pageCount()));
}

void PreviewPager::showPage(int page) {
  page_ = page;
  firstLine_ = static_cast<int32_t>(page - 1) * length_ + 1;
  lastLine_ = static_cast<int32_t>(page) * length_;
  continues_ = false;
  rowCounter_ = 1;
}

void PreviewPager::draw(GraphicsScreen& g, const PreviewStamps& stamps,
                        const std::function<std::string(int32_t)>& lineText) {
  const bool twoColours = g.colourCount() == 2;
  g.clearClip();
  g.fillBox(kPageX1, kPageY1, kPageX2, kPageY2, 15);
  g.box(kPageX1, kPageY1, kPageX2, kPageY2, twoColours ? 15 : 1);
  // The old clip is dropped before the page is filled, and the new one is set only after the
  // frame, to hold the marks inside it.
  g.setClip(kPageX1, kPageY1, kPageX2, kPageY2);
  if (layout_.rightMargin < 56 && layout_.topMargin + length_ < 48) {
    const int c = twoColours ? 0 : 3;
    g.line(258, 2, 258, 250, c);
    g.line(21, 250, 258, 250, c);
    g.printText(18, g.mode() == GraphicsMode::Hercules ? 31 : 34, " DIN A5 ", 14);
  }
  rowCounter_ = 1;
  int y = 4;
  // Margin rows use up screen rows too: a top margin of 5 puts the first line at y = 34 and leaves
  // 62 of the 67 rows for text. A continuation starts at the top instead.
  if (!continues_)
    for (int i = 0; i < layout_.topMargin && rowCounter_ <= kPreviewRows; ++i) {
      y += 5;
      ++rowCounter_;
    }
  if (!continues_ && layout_.topMargin >= kPreviewRows) rowCounter_ = kPreviewRows + 1;
  while (firstLine_ <= lastLine_ && rowCounter_ <= kPreviewRows) {
    y += 5;
    // Past the end of the text a page has no more lines to show.
    if (firstLine_ <= layout_.lineCount) drawPreviewLine(g, lineText(firstLine_), layout_.leftMargin, y, stamps);
    ++firstLine_;
    ++rowCounter_;
  }
  continues_ = false;
}

void PreviewPager::pageDown() {
  if (firstLine_ <= layout_.lineCount && firstLine_ <= lastLine_ && rowCounter_ > kPreviewRows) {
    continues_ = true;  // the same page goes on, without its top margin
    return;
  }
  // draw has already moved firstLine_ to the start of the next page, so only the page number and
  // the end need to change.
  if (layout_.lineCount >= firstLine_) {
    ++page_;
    lastLine_ = std::min<int32_t>(lastLine_ + length_, layout_.lineCount);
    return;
  }
  showPage(1);
}

void PreviewPager::pageUp() {
  if (page_ <= 1) {
    showPage(layout_.pageCount());
    return;
  }
  --page_;
  lastLine_ -= length_;
  // Computed from the page number, because draw has moved firstLine_ on.
  firstLine_ = static_cast<int32_t>(page_ - 1) * length_ + 1;
  // pageDown may have cut lastLine_ to the end of the text. With 150 lines at 60 per page, going
  // back from page 3 gives 150 - 60 = 90, which is set right to 120 here.
  if (lastLine_ - firstLine_ + 1 < length_) lastLine_ = firstLine_ + length_ - 1;
  continues_ = false;
}

}  // namespace orv

#include "platform/terminal/term_paint.h"

#include <algorithm>
#include <bitset>
#include <numeric>
#include <string_view>

#include "platform/machine/cp437.h"
#include "platform/machine/unicode_text.h"

namespace orv::term {

namespace {

// Single-step moves are repeated at most this often; a counted move is
// shorter beyond that on every terminal we know.
constexpr int kMaxRepeat = 4;
// Cells rewritten to move the cursor right: a counted move costs four bytes.
constexpr int kMaxOverwrite = 4;
// Bytes of a move the terminal cannot make.
constexpr int kNoWay = 1 << 20;
// With this many looks or fewer, every order of them is tried.
constexpr size_t kMaxPermutedGroups = 5;
// Beyond this many runs or cells (a box, a new screen, a page scrolled)
// trying every order costs more time than it saves bytes.
constexpr size_t kMaxPermutedSpans = 64;
constexpr int kMaxPermutedCells = 240;
// Rows and cells are moved only where that keeps at least this many cells
// from being sent again; what is cheaper is then decided by the bytes.
constexpr int kMinRowGain = 24;
constexpr int kMinCellGain = 3;
// A typed or deleted word shifts the rest of its line by this much at most.
constexpr int kMaxCellShift = 8;
// Rows of a frame whose shifts are weighed by painting the frame each way.
constexpr int kMaxWeighedRows = 4;

const std::string kNone;

// UTF-8 of every CP437 glyph.
const std::array<std::string, 256> kGlyphs = [] {
  std::array<std::string, 256> t;
  for (int code = 0; code < 256; ++code) t[static_cast<size_t>(code)] = encodeUtf8(cp437ToUnicode(static_cast<uint8_t>(code)));
  return t;
}();

// The parameters of ESC [ params m, if s is exactly that.
bool renditionParams(std::string_view s, std::string_view& params) {
  if (s.size() < 3 || s[0] != '\x1b' || s[1] != '[' || s.back() != 'm') return false;
  params = s.substr(2, s.size() - 3);
  return params.find_first_not_of("0123456789;") == std::string_view::npos;
}

// A control sequence without the parameters that are its defaults anyway
// (ESC [ 1 @ is ESC [ @, ESC [ 5 ; 1 H is ESC [ 5 H): every terminal that
// takes the long form takes the short one.
std::string compact(std::string s) {
  if (s.size() < 4 || s[0] != '\x1b' || s[1] != '[') return s;
  const char final = s.back();
  const std::string_view params = std::string_view(s).substr(2, s.size() - 3);
  if (params.find_first_not_of("0123456789;") != std::string_view::npos) return s;
  if (params == "1" && std::string_view("@PXLMABCDSTGdEF").find(final) != std::string_view::npos) return "\x1b[" + std::string(1, final);
  if (final == 'H' && params.size() >= 2 && params.substr(params.size() - 2) == ";1") {
    const std::string_view row = params.substr(0, params.size() - 2);
    if (row.find(';') != std::string_view::npos) return s;
    return row == "1" ? std::string("\x1b[H") : "\x1b[" + std::string(row) + "H";
  }
  return s;
}

std::string repeated(const std::string& step, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += step;
  return out;
}

}  // namespace

Look lookOf(uint8_t attribute, ColourMode mode) {
  const CellLook cell = cellLook(attribute, mode);
  Look look;
  look.bold = cell.bold;
  look.reverse = cell.reverse;
  look.underline = cell.underline;
  look.blink = cell.blink;
  if (mode != ColourMode::Mono) {
    // Eight colours: the intensity bit is the bold above.
    look.fg = mode == ColourMode::Basic8 ? (attribute & 7) : (attribute & 15);
    look.bg = (attribute >> 4) & 7;
  }
  return look;
}

namespace {

// Appends piece to out, into the ESC [ ... m that ends out after from if
// both are of that form.
void appendRendition(std::string& out, size_t from, std::string_view piece) {
  std::string_view params, tailParams;
  const size_t lastStart = out.rfind("\x1b[");
  if (renditionParams(piece, params) && lastStart != std::string::npos && lastStart >= from &&
      renditionParams(std::string_view(out).substr(lastStart), tailParams)) {
    out.pop_back();  // the 'm'
    if (tailParams.empty()) out += '0';
    out += ';';
    out += params.empty() ? std::string_view("0") : params;
    out += 'm';
  } else {
    out += piece;
  }
}

}  // namespace

std::string joinRenditions(const std::vector<std::string>& pieces) {
  std::string out;
  for (const std::string& piece : pieces) appendRendition(out, 0, piece);
  return out;
}

struct Painter::Run {
  std::string out;
  std::optional<Look> pen;
  int row = -1, col = -1;
  bool atLastColumn = false;  // with col -1: the cursor waits in the last column to wrap
  std::pair<int, int> region;  // the terminal's scroll region after out
  std::bitset<kRows * kCols> written;  // a bit a cell: runs are copied for every order tried
};

Painter::Painter(PaintCaps caps, ColourMode mode)
    : caps_(std::move(caps)),
      mode_(mode),
      rowCache_(kRows),
      colCache_(kCols),
      upCache_(kRows),
      downCache_(kRows),
      leftCache_(kCols),
      rightCache_(kCols),
      eraseCache_(kCols + 1),
      fgCache_(16),
      bgCache_(8) {
  for (int a = 0; a < 256; ++a) {
    looks_[static_cast<size_t>(a)] = lookOf(static_cast<uint8_t>(a), mode_);
    hidden_[static_cast<size_t>(a)] = cellLook(static_cast<uint8_t>(a), mode_).hidden;
  }
  invalidate();
}

void Painter::invalidate() {
  known_.fill(false);
  clearFirst_ = true;
  pen_.reset();
  row_ = col_ = -1;
  // A region of ours may have gone with what the terminal showed, or not.
  if (region_ != fullRegion()) region_.reset();
}

void Painter::setTerminalSize(int rows, int cols) {
  terminalCols_ = cols;
  if (rows == terminalRows_ || rows < kRows) return;
  terminalRows_ = rows;
  region_.reset();
}

const std::string& Painter::fromCache(std::vector<std::optional<std::string>>& cache, int n,
                                      const std::function<std::string(int)>& make) const {
  if (!make || n < 0 || n >= static_cast<int>(cache.size())) return kNone;
  auto& slot = cache[static_cast<size_t>(n)];
  if (!slot) slot = compact(make(n));
  return *slot;
}

const std::string& Painter::moveToCached(int row, int col) const {
  auto [it, added] = moveCache_.try_emplace(row * kCols + col);
  if (added) it->second = compact(caps_.moveTo(row, col));
  return it->second;
}

const std::string& Painter::colour(bool foreground, int cga) const {
  return foreground ? fromCache(fgCache_, cga, caps_.foreground) : fromCache(bgCache_, cga, caps_.background);
}

Painter::Cell Painter::cellOf(const VideoMemory& video, int row, int col) {
  const size_t at = static_cast<size_t>(VideoMemory::offset(row + 1, col + 1));
  return video.bytes[at] | static_cast<Cell>(video.bytes[at + 1]) << 8 |
         static_cast<Cell>(video.glyphs[static_cast<size_t>(VideoMemory::cell(row + 1, col + 1))]) << 16;
}

const std::string& Painter::glyph(Cell cell) const {
  const uint8_t attr = attrOf(cell);
  const char32_t foreign = static_cast<char32_t>(cell >> 16);
  if (hidden_[attr] || foreign == 0) return kGlyphs[hidden_[attr] ? ' ' : (cell & 0xFF)];
  auto [it, added] = foreignGlyphs_.try_emplace(foreign);
  // A character that does not take exactly one cell would move everything
  // behind it on the row (kept as empty here): its CP437 stand-in instead.
  if (added && cellWidth(foreign) == 1) it->second = encodeUtf8(foreign);
  return it->second.empty() ? kGlyphs[cell & 0xFF] : it->second;
}

std::string Painter::renditionFrom(const std::optional<Look>& pen, const Look& to) const {
  // Attributes and a return to the terminal's own colours can only be
  // switched off all together, reverse video on its own where the terminal
  // has a control for that.
  const bool reverseOff = pen && pen->reverse && !to.reverse;
  const bool reset = !pen || (pen->bold && !to.bold) || (reverseOff && caps_.reverseOff.empty()) ||
                     (pen->underline && !to.underline) || (pen->blink && !to.blink) ||
                     (pen->fg >= 0 && to.fg < 0) || (pen->bg >= 0 && to.bg < 0);
  const Look from = reset ? Look{} : *pen;
  std::string out;
  auto add = [&](const std::string& piece) { appendRendition(out, 0, piece); };
  if (reset) add(caps_.reset);
  if (!reset && reverseOff) add(caps_.reverseOff);
  if (to.bold && !from.bold) add(caps_.bold);
  if (to.reverse && !from.reverse) add(caps_.reverse);
  if (to.underline && !from.underline) add(caps_.underline);
  if (to.blink && !from.blink) add(caps_.blink);
  if (to.fg >= 0 && to.fg != from.fg) add(colour(true, to.fg));
  if (to.bg >= 0 && to.bg != from.bg) add(colour(false, to.bg));
  return out;
}

std::optional<Look> Painter::swapped(const Look& look) const {
  // Exact colours only: with eight, a bright foreground is bold.
  if (mode_ == ColourMode::Mono || mode_ == ColourMode::Basic8 || caps_.reverse.empty()) return std::nullopt;
  if (look.reverse || look.fg < 0 || look.fg > 7 || look.bg < 0) return std::nullopt;
  Look turned = look;
  turned.fg = look.bg;
  turned.bg = look.fg;
  turned.reverse = true;
  return turned;
}

bool Painter::appearsAs(const Look& pen, const Look& look) const {
  if (pen == look) return true;
  const std::optional<Look> turned = swapped(look);
  return turned && pen == *turned;
}

void Painter::setLook(Run& run, const Look& to) const {
  if (run.pen && appearsAs(*run.pen, to)) return;
  // Reverse video over the colours the other way round looks the same, and
  // from a pen that has them (a scroll bar's track, its thumb) it is the
  // shorter way.
  std::string out = renditionFrom(run.pen, to);
  Look pen = to;
  if (const std::optional<Look> turned = swapped(to)) {
    std::string other = renditionFrom(run.pen, *turned);
    if (other.size() < out.size()) out = std::move(other), pen = *turned;
  }
  run.out += out;
  run.pen = pen;
}

int Painter::overwriteBytes(const Run& run, int row, int fromCol, int toCol) const {
  // Moving right by sending again what the cells between already show, in
  // the rendition that is set.
  if (!run.pen || fromCol < 0 || toCol - fromCol > kMaxOverwrite) return -1;
  int total = 0;
  for (int c = fromCol; c < toCol; ++c) {
    const size_t at = static_cast<size_t>(row * kCols + c);
    // A cell written in this frame is not what shown_ says any more.
    if (run.written[at] || !known_[at] || !appearsAs(*run.pen, looks_[attrOf(shown_[at])])) return -1;
    total += static_cast<int>(glyph(shown_[at]).size());
  }
  return total;
}

void Painter::moveCursor(Run& run, int row, int col) const {
  if (run.row == row && run.col == col) return;
  const std::string& absolute = moveToCached(row, col);
  if (run.row < 0) {
    run.out += absolute;
    run.row = row;
    run.col = col;
    return;
  }

  // The cheapest vertical part, then the cheapest horizontal one; the
  // column survives every vertical move.
  enum class V { None, Row, Down1, Down, Up1, Up } v = V::None;
  int vBytes = 0;
  const int dr = row - run.row;
  // After a glyph in the last column the cursor waits there to wrap; the
  // counted moves up and down leave it in that column where the terminal
  // says so (others keep it beyond the edge through a line feed or a row
  // address, and wrap at the next glyph).
  const bool keepLast = run.col < 0 && run.atLastColumn && col == kCols - 1 && dr != 0;
  auto keepsColumn = [&](const std::string& s) { return !keepLast || s.rfind("\x1b[", 0) == 0; };
  if (dr != 0) {
    vBytes = kNoWay;
    auto consider = [&](V kind, const std::string& s, int times) {
      if (s.empty() || !keepsColumn(s)) return;
      const int bytes = static_cast<int>(s.size()) * times;
      if (bytes < vBytes) vBytes = bytes, v = kind;
    };
    if (!keepLast) consider(V::Row, fromCache(rowCache_, row, caps_.toRow), 1);
    // Relative moves stop at the scroll region's edge from either side of
    // it in some terminals and not in others, and a line feed at its
    // bottom scrolls: none of them crosses an edge.
    const bool acrossEdge = (run.row <= run.region.second && row > run.region.second) ||
                            (run.row >= run.region.first && row < run.region.first);
    if (!acrossEdge && dr > 0) {
      if (dr <= kMaxRepeat) consider(V::Down1, caps_.down1, dr);
      consider(V::Down, fromCache(downCache_, dr, caps_.down), 1);
    } else if (!acrossEdge) {
      if (-dr <= kMaxRepeat) consider(V::Up1, caps_.up1, -dr);
      consider(V::Up, fromCache(upCache_, -dr, caps_.up), 1);
    }
  }

  enum class H { None, Column, Return, Left1, Left, Right1, Right, Overwrite } h = H::None;
  int hBytes = 0;
  H returnThen = H::None;  // after a carriage return: a move right from column 0
  const int dc = run.col < 0 ? 0 : col - run.col;
  if (run.col < 0 || dc != 0) {
    hBytes = kNoWay;
    auto consider = [&](H kind, int bytes) {
      if (bytes > 0 && bytes < hBytes) hBytes = bytes, h = kind;
    };
    const std::string& toColumn = fromCache(colCache_, col, caps_.toColumn);
    if (!toColumn.empty()) consider(H::Column, static_cast<int>(toColumn.size()));
    if (!caps_.carriageReturn.empty()) {
      int rest = 0;
      if (col > 0) {
        rest = kNoWay;
        if (!caps_.right1.empty() && col <= kMaxRepeat) rest = static_cast<int>(caps_.right1.size()) * col, returnThen = H::Right1;
        const std::string& counted = fromCache(rightCache_, col, caps_.right);
        if (!counted.empty() && static_cast<int>(counted.size()) < rest) rest = static_cast<int>(counted.size()), returnThen = H::Right;
      }
      consider(H::Return, static_cast<int>(caps_.carriageReturn.size()) + rest);
    }
    if (run.col >= 0 && dc < 0) {
      if (!caps_.left1.empty() && -dc <= kMaxRepeat) consider(H::Left1, static_cast<int>(caps_.left1.size()) * -dc);
      const std::string& counted = fromCache(leftCache_, -dc, caps_.left);
      if (!counted.empty()) consider(H::Left, static_cast<int>(counted.size()));
    }
    if (run.col >= 0 && dc > 0) {
      if (!caps_.right1.empty() && dc <= kMaxRepeat) consider(H::Right1, static_cast<int>(caps_.right1.size()) * dc);
      const std::string& counted = fromCache(rightCache_, dc, caps_.right);
      if (!counted.empty()) consider(H::Right, static_cast<int>(counted.size()));
      consider(H::Overwrite, overwriteBytes(run, row, run.col, col));
    }
  }

  // After a glyph in the last column the cursor waits there to wrap; the
  // counted moves up and down leave it in that column, where a terminal
  // says so (others keep it beyond the edge through a line feed or a row
  // address, and wrap at the next glyph).
  if (keepLast && v != V::None) {
    h = H::None;
    hBytes = 0;
  }
  if (vBytes + hBytes >= static_cast<int>(absolute.size()) || vBytes >= (kNoWay) || hBytes >= (kNoWay)) {
    run.out += absolute;
    run.row = row;
    run.col = col;
    return;
  }
  switch (v) {
    case V::None: break;
    case V::Row: run.out += fromCache(rowCache_, row, caps_.toRow); break;
    case V::Down1: run.out += repeated(caps_.down1, dr); break;
    case V::Down: run.out += fromCache(downCache_, dr, caps_.down); break;
    case V::Up1: run.out += repeated(caps_.up1, -dr); break;
    case V::Up: run.out += fromCache(upCache_, -dr, caps_.up); break;
  }
  switch (h) {
    case H::None: break;
    case H::Column: run.out += fromCache(colCache_, col, caps_.toColumn); break;
    case H::Return:
      run.out += caps_.carriageReturn;
      if (returnThen == H::Right1) run.out += repeated(caps_.right1, col);
      if (returnThen == H::Right) run.out += fromCache(rightCache_, col, caps_.right);
      break;
    case H::Left1: run.out += repeated(caps_.left1, -dc); break;
    case H::Left: run.out += fromCache(leftCache_, -dc, caps_.left); break;
    case H::Right1: run.out += repeated(caps_.right1, dc); break;
    case H::Right: run.out += fromCache(rightCache_, dc, caps_.right); break;
    case H::Overwrite:
      for (int c = run.col; c < col; ++c) run.out += glyph(shown_[static_cast<size_t>(row * kCols + c)]);
      break;
  }
  run.row = row;
  run.col = col;
}

void Painter::emitSpan(Run& run, const VideoMemory& video, const Span& span) const {
  moveCursor(run, span.row, span.col);
  const uint8_t firstAttr = video.attr(span.row + 1, span.col + 1);
  const Look& look = looks_[firstAttr];
  setLook(run, look);
  // Blanks can be erased instead of sent, where erasing gives them this
  // look: the background without reverse, underline or blink.
  const bool erasable = this->erasable(*run.pen);
  auto cell = [&](int c) { return cellOf(video, span.row, c); };
  auto blank = [&](int c) { return blankCell(cell(c)); };
  const int end = span.col + span.len;
  for (int c = span.col; c < end;) {
    if (erasable && blank(c)) {
      int n = 1;
      while (c + n < end && blank(c + n)) ++n;
      const std::string& erase = fromCache(eraseCache_, n, caps_.erase);
      const std::string& skip = fromCache(rightCache_, n, caps_.right);
      const size_t cost = erase.size() + (c + n < end ? (skip.empty() ? static_cast<size_t>(kNoWay) : skip.size()) : 0);
      if (!erase.empty() && cost < static_cast<size_t>(n)) {
        run.out += erase;
        for (int i = c; i < c + n; ++i) run.written[static_cast<size_t>(span.row * kCols + i)] = true;
        run.col = c;
        c += n;
        if (c < end) moveCursor(run, span.row, c);
        continue;
      }
    }
    run.out += glyph(cell(c));
    run.written[static_cast<size_t>(span.row * kCols + c)] = true;
    run.col = ++c;
  }
  if (run.col == kCols) {
    // After the last column the terminal waits for the next glyph to wrap
    // (or has wrapped already, or is wider than the screen): the column is
    // not known, and without a deferred wrap not even the row.
    run.col = -1;
    if (caps_.autoMargins && !caps_.deferredWrap) run.row = -1;
    run.atLastColumn = caps_.upDownKeepLastColumn && terminalCols_ == kCols;
  }
}

Painter::Run Painter::paintCells(const VideoMemory& video, std::optional<std::pair<int, int>> cursor,
                                const Run& start, bool everyOrder) {
  // Cells that differ, in runs of one look.
  // A glyph in the bottom right corner would scroll a terminal that wraps
  // at once; that cell is left as it is there.
  const bool skipCorner = caps_.autoMargins && !caps_.deferredWrap;
  std::vector<Span> spans;
  std::vector<Look> groups;
  auto cellAt = [&](int row, int col) { return cellOf(video, row, col); };
  auto changed = [&](int row, int col) {
    if (skipCorner && row == kRows - 1 && col == kCols - 1) return false;
    const size_t i = static_cast<size_t>(row * kCols + col);
    return !known_[i] || shown_[i] != cellAt(row, col);
  };
  for (int row = 0; row < kRows; ++row) {
    int col = 0;
    while (col < kCols) {
      if (!changed(row, col)) {
        ++col;
        continue;
      }
      const Look& look = looks_[attrOf(cellAt(row, col))];
      const int first = col;
      while (col < kCols && changed(row, col) && looks_[attrOf(cellAt(row, col))] == look) ++col;
      // Blanks that are right already between blanks to erase go with
      // them: erasing them again costs nothing, going round them does.
      auto blankOfLook = [&](int c) {
        const Cell cell = cellAt(row, c);
        return blankCell(cell) && looks_[attrOf(cell)] == look;
      };
      while (erasable(look) && blankOfLook(col - 1)) {
        int next = col;
        while (next < kCols && !changed(row, next) && blankOfLook(next)) ++next;
        if (next == col || next >= kCols || !changed(row, next) || !blankOfLook(next)) break;
        col = next;
        while (col < kCols && changed(row, col) && looks_[attrOf(cellAt(row, col))] == look) ++col;
      }
      auto g = std::find(groups.begin(), groups.end(), look);
      if (g == groups.end()) g = groups.insert(groups.end(), look);
      spans.push_back(Span{row, first, col - first, static_cast<int>(g - groups.begin())});
    }
  }

  auto simulate = [&](const std::vector<size_t>& order) {
    Run run = start;
    for (size_t i : order) emitSpan(run, video, spans[i]);
    if (cursor) moveCursor(run, std::clamp(cursor->first, 1, kRows) - 1, std::clamp(cursor->second, 1, kCols) - 1);
    return run;
  };
  auto groupedOrder = [&](const std::vector<size_t>& groupOrder) {
    std::vector<size_t> order;
    order.reserve(spans.size());
    for (size_t g : groupOrder)
      for (size_t i = 0; i < spans.size(); ++i)
        if (static_cast<size_t>(spans[i].group) == g) order.push_back(i);
    return order;
  };

  std::vector<size_t> rowMajor(spans.size());
  std::iota(rowMajor.begin(), rowMajor.end(), size_t{0});
  Run best = simulate(rowMajor);
  auto tryOrder = [&](const std::vector<size_t>& order) {
    Run run = simulate(order);
    if (run.out.size() < best.out.size()) best = std::move(run);
  };
  if (groups.size() > 1) {
    std::vector<size_t> groupOrder(groups.size());
    std::iota(groupOrder.begin(), groupOrder.end(), size_t{0});
    int cells = 0;
    for (const Span& span : spans) cells += span.len;
    if (everyOrder && groups.size() <= kMaxPermutedGroups && spans.size() <= kMaxPermutedSpans &&
        cells <= kMaxPermutedCells) {
      do tryOrder(groupedOrder(groupOrder));
      while (std::next_permutation(groupOrder.begin(), groupOrder.end()));
    } else {
      // Too many to try them all: the look that is set first, then the
      // others as they come.
      if (start.pen) {
        auto g = std::find(groups.begin(), groups.end(), *start.pen);
        if (g != groups.end()) std::rotate(groupOrder.begin(), groupOrder.begin() + (g - groups.begin()), groupOrder.begin() + (g - groups.begin()) + 1);
      }
      tryOrder(groupedOrder(groupOrder));
    }
  }

  for (const Span& s : spans)
    for (int c = s.col; c < s.col + s.len; ++c) {
      const size_t i = static_cast<size_t>(s.row * kCols + c);
      shown_[i] = cellAt(s.row, c);
      known_[i] = true;
    }
  return best;
}

bool Painter::shows(int row, int col, Cell cell) const {
  const size_t i = static_cast<size_t>(row * kCols + col);
  return known_[i] && shown_[i] == cell;
}

bool Painter::canMoveRows() const {
  const bool region = caps_.scrollRegion && (caps_.scrollForwardN || !caps_.scrollForward.empty()) &&
                      (caps_.scrollReverseN || !caps_.scrollReverse.empty());
  const bool lines = (caps_.insertLines || !caps_.insertLine1.empty()) && (caps_.deleteLines || !caps_.deleteLine1.empty());
  return region || lines;
}

bool Painter::canMoveCells() const {
  return (caps_.insertChars || !caps_.insertChar1.empty()) && (caps_.deleteChars || !caps_.deleteChar1.empty());
}

std::optional<Painter::Shift> Painter::planRowShift(const VideoMemory& video) const {
  auto cellAt = [&](int row, int col) { return cellOf(video, row, col); };
  // Only a frame in which several rows changed much can have moved rows.
  int changedRows = 0;
  for (int row = 0; row < kRows; ++row) {
    int differing = 0;
    for (int col = 0; col < kCols; ++col) differing += shows(row, col, cellAt(row, col)) ? 0 : 1;
    if (differing >= 8) ++changedRows;
  }
  if (changedRows < 2) return std::nullopt;
  // A glyph in the bottom right corner would scroll such a terminal, so the
  // last row never moves there.
  const int lastRow = caps_.autoMargins && !caps_.deferredWrap ? kRows - 2 : kRows - 1;
  // Rows that moved are alike inside their edges (a frame, a scroll bar
  // beside them may differ): only distances at which some row wanted now
  // is shown already are worth counting out.
  constexpr int kEdge = 3;
  auto inner = [&](int row, bool wanted) {
    uint64_t h = 1469598103934665603ull;
    for (int col = kEdge; col < kCols - kEdge; ++col) {
      const size_t i = static_cast<size_t>(row * kCols + col);
      const uint64_t cell = wanted ? cellAt(row, col) : known_[i] ? shown_[i] : ~uint64_t{0};
      h = (h ^ cell) * 1099511628211ull;
    }
    return h;
  };
  std::array<uint64_t, kRows> wantedHash{}, shownHash{};
  for (int row = 0; row < kRows; ++row) wantedHash[static_cast<size_t>(row)] = inner(row, true),
                                        shownHash[static_cast<size_t>(row)] = inner(row, false);
  std::array<bool, 2 * kRows> candidate{};
  for (int row = 0; row <= lastRow; ++row) {
    if (wantedHash[static_cast<size_t>(row)] == shownHash[static_cast<size_t>(row)]) continue;
    for (int from = 0; from <= lastRow; ++from)
      if (from != row && wantedHash[static_cast<size_t>(row)] == shownHash[static_cast<size_t>(from)])
        candidate[static_cast<size_t>(from - row + kRows)] = true;
  }
  std::optional<Shift> best;
  int bestGain = kMinRowGain - 1;
  for (int n = -(kRows - 1); n <= kRows - 1; ++n) {
    if (n == 0 || !candidate[static_cast<size_t>(n + kRows)]) continue;
    // Destination rows a..b take the rows n further down (up for n < 0):
    // the run of them that gains the most cells.
    int runGain = 0, runStart = -1;
    for (int row = 0; row < kRows; ++row) {
      const int from = row + n;
      if (from < 0 || from > lastRow || row > lastRow) {
        runStart = -1;
        continue;
      }
      int gain = 0;
      for (int col = 0; col < kCols; ++col) {
        const Cell want = cellAt(row, col);
        gain += (shows(from, col, want) ? 1 : 0) - (shows(row, col, want) ? 1 : 0);
      }
      if (runStart < 0 || runGain <= 0) {
        runStart = row;
        runGain = 0;
      }
      runGain += gain;
      if (runGain > bestGain) {
        bestGain = runGain;
        const int a = runStart, b = row;
        best = n > 0 ? Shift{true, a, b + n, 0, 0, 0, n} : Shift{true, a + n, b, 0, 0, 0, n};
      }
    }
  }
  return best;
}

Painter::CellShifts Painter::planCellShift(const VideoMemory& video, int row) const {
  CellShifts found;
  if (row == kRows - 1 && caps_.autoMargins && !caps_.deferredWrap) return found;
  const size_t base = static_cast<size_t>(row * kCols);
  std::array<Cell, kCols> want{};
  for (int col = 0; col < kCols; ++col) want[static_cast<size_t>(col)] = cellOf(video, row, col);
  // Whether the terminal shows at col what is wanted at wantedAt.
  auto shownAt = [&](int col, int wantedAt) {
    return known_[base + static_cast<size_t>(col)] && shown_[base + static_cast<size_t>(col)] == want[static_cast<size_t>(wantedAt)];
  };
  int first = 0;
  while (first < kCols && shownAt(first, first)) ++first;
  found.changed = first < kCols ? 1 : 0;
  if (first >= kCols - 1) return found;
  // Prefix sums of the cells that are right now, from first.
  std::array<int, kCols + 1> rightNow{};
  for (int col = first; col < kCols; ++col)
    rightNow[static_cast<size_t>(col + 1)] = rightNow[static_cast<size_t>(col)] + (shownAt(col, col) ? 1 : 0);
  auto nowIn = [&](int from, int to) {  // cells right now in from..to
    return to < from ? 0 : rightNow[static_cast<size_t>(to + 1)] - rightNow[static_cast<size_t>(from)];
  };
  found.changed = kCols - first - nowIn(first, kCols - 1);
  // plain: to the row's end and gaining enough; wide: also one that keeps
  // the cells behind its end in place, which takes two controls, with any
  // gain: whether it pays is for the bytes to decide.
  int plainGain = kMinCellGain - 1, wideGain = 0;
  auto consider = [&](int gain, const Shift& shift) {
    const bool toEnd = shift.end == kCols - 1;
    if (toEnd && gain > plainGain) plainGain = gain, found.plain = shift;
    // Of two that gain as much, the one to the row's end takes one control.
    const bool simpler = toEnd && found.wide && found.wide->end < kCols - 1;
    if (gain > wideGain || (gain == wideGain && simpler)) wideGain = gain, found.wide = shift;
  };
  for (int n = 1; n <= kMaxCellShift && first + n < kCols; ++n) {
    // Inserting n blanks at first: the cells first..end-n move right.
    // An end before the row's is worth it only where the cell behind it
    // is right already.
    auto endHere = [&](int end) { return end == kCols - 1 || shownAt(end + 1, end + 1); };
    int gain = 0;
    for (int end = first + n; end < kCols; ++end) {
      gain += shownAt(end - n, end) ? 1 : 0;
      if (endHere(end)) consider(gain - nowIn(first, end), Shift{false, 0, 0, row, first, end, n});
    }
    // Deleting n cells at first: the cells first+n..end move left, blanks
    // come in before end.
    gain = 0;
    for (int end = first + n; end < kCols; ++end) {
      gain += shownAt(end, end - n) ? 1 : 0;
      if (endHere(end)) consider(gain - nowIn(first, end), Shift{false, 0, 0, row, first, end, -n});
    }
  }
  return found;
}

void Painter::emitShift(Run& run, const Shift& s) const {
  auto counted = [&](const std::function<std::string(int)>& many, const std::string& one, int n) {
    if (many && (one.empty() || n > 1)) {
      run.out += compact(many(n));
    } else {
      run.out += repeated(one, n);
    }
  };
  auto cells = [&](bool insert, int col, int n) {
    moveCursor(run, s.row, col);
    if (insert)
      counted(caps_.insertChars, caps_.insertChar1, n);
    else
      counted(caps_.deleteChars, caps_.deleteChar1, n);
  };
  if (!s.rows) {
    // Cells behind the moved ones (a frame, a scroll bar) are kept in place
    // by taking out or putting in as many at the end of the moved ones.
    const bool bounded = s.end < kCols - 1;
    // Outside the scroll region a terminal may ignore them.
    if (s.row < run.region.first || s.row > run.region.second) setRegion(run, fullRegion().first, fullRegion().second);
    if (s.n > 0) {
      if (bounded) cells(false, s.end - s.n + 1, s.n);
      cells(true, s.col, s.n);
    } else {
      cells(false, s.col, -s.n);
      if (bounded) cells(true, s.end + s.n + 1, -s.n);
    }
    return;
  }
  const int n = std::abs(s.n);
  const Run before = run;
  std::optional<Run> best;
  auto keep = [&] {
    if (!best || run.out.size() < best->out.size()) best = run;
    run = before;
  };
  // Where the cursor's column does not matter, it stays where it is.
  auto toRow = [&](int row) { moveCursor(run, row, run.row >= 0 && run.col >= 0 ? run.col : 0); };
  if (canScrollRegion()) {
    // The region stays set for the next frames: a window that scrolls on
    // needs nothing but the scroll.
    setRegion(run, s.top, s.bottom);
    if (s.n > 0) {
      toRow(s.bottom);
      // A line feed may return the cursor to the first column; otherwise
      // scrolling leaves it where it is.
      const bool lineFeeds = !(caps_.scrollForwardN && (caps_.scrollForward.empty() || n > 1));
      counted(caps_.scrollForwardN, caps_.scrollForward, n);
      if (lineFeeds && caps_.scrollForwardReturns) run.col = 0;
    } else {
      toRow(s.top);
      counted(caps_.scrollReverseN, caps_.scrollReverse, n);
    }
    keep();
  }
  if ((caps_.insertLines || !caps_.insertLine1.empty()) && (caps_.deleteLines || !caps_.deleteLine1.empty())) {
    // Lines deleted at one edge and inserted at the other, so that the rows
    // below the moved ones stay where they are; they move only inside the
    // scroll region, which the cursor must be in.
    auto linesIn = [&](int bottom) {
      auto lines = [&](bool insert, int at) {
        toRow(at);
        if (insert)
          counted(caps_.insertLines, caps_.insertLine1, n);
        else
          counted(caps_.deleteLines, caps_.deleteLine1, n);
        run.col = -1;
        run.atLastColumn = false;
      };
      if (s.n > 0) {
        lines(false, s.top);
        if (s.bottom < bottom) lines(true, s.bottom - n + 1);
      } else {
        if (s.bottom < bottom) lines(false, s.bottom - n + 1);
        lines(true, s.top);
      }
      keep();
    };
    if (run.region.first <= s.top && s.bottom <= run.region.second) linesIn(run.region.second);
    if (run.region != fullRegion()) {
      setRegion(run, fullRegion().first, fullRegion().second);
      linesIn(fullRegion().second);
    }
  }
  if (best) run = std::move(*best);
}

bool Painter::canScrollRegion() const {
  return caps_.scrollRegion && (caps_.scrollForwardN || !caps_.scrollForward.empty()) &&
         (caps_.scrollReverseN || !caps_.scrollReverse.empty());
}

std::pair<int, int> Painter::fullRegion() const { return {0, terminalRows_ - 1}; }

std::string Painter::regionControl(int top, int bottom) const {
  std::string csr = caps_.scrollRegion(top, bottom);
  // The whole screen is the region's default.
  if (std::make_pair(top, bottom) == fullRegion() && csr == "\x1b[1;" + std::to_string(terminalRows_) + "r") return "\x1b[r";
  return csr;
}

void Painter::setRegion(Run& run, int top, int bottom) const {
  if (run.region == std::make_pair(top, bottom) || !caps_.scrollRegion) return;
  run.out += regionControl(top, bottom);
  run.region = {top, bottom};
  // Setting it sends the cursor home, or to the region's top.
  run.row = run.col = -1;
}

bool Painter::blankCell(Cell cell) const {
  return hidden_[attrOf(cell)] || (cell >> 16 == 0 && ((cell & 0xFF) == ' ' || (cell & 0xFF) == 0));
}

bool Painter::erasable(const Look& pen) const {
  // Erased cells take the background, without reverse, underline or blink.
  return caps_.erase && !pen.reverse && !pen.underline && !pen.blink && (pen.bg < 0 || caps_.backColourErase);
}

bool Painter::erasedRight(Cell want, const std::optional<Look>& pen) const {
  if (!caps_.backColourErase || !pen || pen->reverse) return false;
  const Look& look = looks_[attrOf(want)];
  return blankCell(want) && look.bg == pen->bg && !look.reverse && !look.underline;
}

void Painter::applyShift(const Shift& s, const VideoMemory& video, const std::optional<Look>& pen) {
  // What comes in is blank in the background that was set: right where
  // a blank of that background is wanted.
  auto cameIn = [&](int row, int col) {
    const size_t at = static_cast<size_t>(row * kCols + col);
    const Cell want = cellOf(video, row, col);
    known_[at] = erasedRight(want, pen);
    if (known_[at]) shown_[at] = want;
  };
  if (!s.rows) {
    const size_t base = static_cast<size_t>(s.row * kCols);
    auto cell = [&](int to, int from) {
      const size_t at = base + static_cast<size_t>(to);
      if (from < s.col || from > s.end) {
        cameIn(s.row, to);
      } else {
        shown_[at] = shown_[base + static_cast<size_t>(from)];
        known_[at] = known_[base + static_cast<size_t>(from)];
      }
    };
    if (s.n > 0)
      for (int col = s.end; col >= s.col; --col) cell(col, col - s.n);
    else
      for (int col = s.col; col <= s.end; ++col) cell(col, col - s.n);
    return;
  }
  auto copyRow = [&](int to, int from) {
    std::copy_n(shown_.begin() + from * kCols, kCols, shown_.begin() + to * kCols);
    std::copy_n(known_.begin() + from * kCols, kCols, known_.begin() + to * kCols);
  };
  auto forgetRow = [&](int row) {
    for (int col = 0; col < kCols; ++col) cameIn(row, col);
  };
  if (s.n > 0) {
    for (int row = s.top; row <= s.bottom; ++row)
      if (row + s.n <= s.bottom)
        copyRow(row, row + s.n);
      else
        forgetRow(row);
  } else {
    const int n = -s.n;
    for (int row = s.bottom; row >= s.top; --row)
      if (row - n >= s.top)
        copyRow(row, row - n);
      else
        forgetRow(row);
  }
}

bool Painter::shiftCells(const VideoMemory& video, std::optional<std::pair<int, int>> cursor, Run& run) {
  bool any = false;
  std::array<CellShifts, kRows> planned;
  // A frame that changes much is not painted again for each row.
  int changed = 0;
  for (int row = 0; row < kRows; ++row) {
    planned[static_cast<size_t>(row)] = planCellShift(video, row);
    changed += planned[static_cast<size_t>(row)].changed;
  }
  int weighed = changed <= kMaxPermutedCells ? 0 : kMaxWeighedRows;
  for (int row = 0; row < kRows; ++row) {
    const CellShifts& shifts = planned[static_cast<size_t>(row)];
    const std::optional<Shift>& plain = shifts.plain;
    const std::optional<Shift> wide = weighed < kMaxWeighedRows ? shifts.wide : std::nullopt;
    std::optional<Shift> chosen = plain;
    if (wide && wide != plain) {
      // A shift that gains few cells, or keeps the end of the row in
      // place, is worth it only where it saves bytes: each way is painted.
      ++weighed;
      const auto shown0 = shown_;
      const auto known0 = known_;
      size_t fewest = std::string::npos;
      // A plain shift that gains enough is better than none.
      const std::optional<Shift> ways[] = {plain, wide};
      for (const std::optional<Shift>& way : ways) {
        Run trial = run;
        if (way) {
          emitShift(trial, *way);
          applyShift(*way, video, trial.pen);
        }
        // Weighed in the order that is quick to find.
        const size_t bytes = paintCells(video, cursor, trial, false).out.size();
        shown_ = shown0;
        known_ = known0;
        if (bytes < fewest) fewest = bytes, chosen = way;
      }
    }
    if (chosen) {
      emitShift(run, *chosen);
      applyShift(*chosen, video, run.pen);
      any = true;
    }
  }
  return any;
}

std::string Painter::frame(const VideoMemory& video, std::optional<std::pair<int, int>> cursor) {
  Run start;
  start.pen = pen_;
  start.row = row_;
  start.col = col_;
  start.atLastColumn = atLastColumn_;
  start.region = region_.value_or(fullRegion());
  const bool cleared = clearFirst_;
  if (clearFirst_) {
    start.out = caps_.reset + caps_.clear;
    start.pen = Look{};
    start.row = start.col = 0;
    known_.fill(false);
    clearFirst_ = false;
  }
  if (!region_ && caps_.scrollRegion) {
    start.out += regionControl(fullRegion().first, fullRegion().second);
    if (!cleared) start.row = start.col = -1;
  }
  region_ = start.region;

  // Rows that scrolled and lines whose rest shifted are moved by the
  // terminal where that costs fewer bytes than sending their cells again.
  struct Attempt {
    Run run;
    std::array<Cell, kRows * kCols> shown;
    std::array<bool, kRows * kCols> known;
  };
  std::optional<Attempt> moved;
  if (!cleared && (canMoveRows() || canMoveCells())) {
    const auto shown0 = shown_;
    const auto known0 = known_;
    const std::optional<Shift> rowShift = canMoveRows() ? planRowShift(video) : std::nullopt;
    for (const bool withRows : {true, false}) {
      if (withRows && !rowShift) continue;
      shown_ = shown0;
      known_ = known0;
      Run run = start;
      bool any = false;
      if (withRows) {
        emitShift(run, *rowShift);
        applyShift(*rowShift, video, run.pen);
        any = true;
      }
      if (canMoveCells()) any = shiftCells(video, cursor, run) || any;
      if (!any) continue;
      Run done = paintCells(video, cursor, run);
      if (!moved || done.out.size() < moved->run.out.size()) moved = Attempt{std::move(done), shown_, known_};
    }
    shown_ = shown0;
    known_ = known0;
  }
  Run best = paintCells(video, cursor, start);
  if (moved && moved->run.out.size() < best.out.size()) {
    best = std::move(moved->run);
    shown_ = moved->shown;
    known_ = moved->known;
  }
  pen_ = best.pen;
  row_ = best.row;
  col_ = best.col;
  atLastColumn_ = best.atLastColumn;
  region_ = best.region;
  return std::move(best.out);
}

std::string Painter::note(const std::vector<std::string>& lines) {
  std::string out = caps_.reset + caps_.clear + wholeRegion();
  for (size_t i = 0; i < lines.size(); ++i) out += caps_.moveTo(static_cast<int>(i), 0) + lines[i];
  invalidate();
  return out;
}

std::string Painter::wholeRegion() {
  if (region_ == fullRegion() || !caps_.scrollRegion) return {};
  region_ = fullRegion();
  row_ = col_ = -1;
  return regionControl(fullRegion().first, fullRegion().second);
}

std::string Painter::release() {
  std::string out = wholeRegion();
  if (!pen_ || !(*pen_ == Look{})) out += caps_.reset;
  pen_ = Look{};
  return out;
}

}  // namespace orv::term

#include "textops/format.h"

#include <algorithm>

#include "core/display.h"
#include "core/string_helpers.h"
#include "edit/editing.h"
#include "platform/machine/cp437.h"
#include "ui/click_zones.h"
#include "ui/window_services.h"
#include "platform/machine/keys.h"

namespace orv {

namespace {

// Written as UTF-8 for reading; shown as code page 437.
const char* const kMenuRows[] = {
    " ╔═[≡]══════════════════════╗ ",
    " ║        F O R M A T       ║ ",
    " ╟──────────────────────────╢ ",
    " ║  inksbündig     entriert ║ ",
    " ║  echtsbündig    locksatz ║ ",
    " ║ Blocksatz  ufheben       ║ ",
    " ╟──────────────────────────╢ ",
    " ║ Wenn ein Block markiert  ║ ",
    " ║ ist, gilt die Formatan-  ║ ",
    " ║ weisung für den Block.   ║ ",
    " ║ Wenn nicht, gilt sie für ║ ",
    " ║ die aktuelle Zeile.      ║ ",
    " ╚══════════════════════════╝ ",
};

constexpr Box kMenu{6, 10, 30, 13};

// A menu line: the words a click takes, and its hot letter among them.
struct MenuChoice {
  Box words;
  int letterAt;  // from the words' first column
  char letter;
};
constexpr MenuChoice kChoices[] = {{kMenu.part(3, 3, 11), 0, 'L'},
                                   {kMenu.part(3, 18, 9), 0, 'Z'},
                                   {kMenu.part(4, 3, 12), 0, 'R'},
                                   {kMenu.part(4, 18, 9), 0, 'B'},
                                   {kMenu.part(5, 3, 18), 10, 'a'}};

}  // namespace

// The close box and each menu line, from its hot letter to the end of its
// word.
ClickZones formatMenuZones() {
  ClickZones zones = {zoneOver(kMenu.closeBox(), keys::kEsc)};
  for (const MenuChoice& c : kChoices) zones.push_back(zoneOver(c.words, KeyCode(1, c.letter)));
  return zones;
}

namespace {

// Hyphenation on: before line n is justified, the next line's first word,
// which did not fit whole, gives it the part that fits with its hyphen,
// so that the gaps get fewer and narrower. A word that fits whole stays
// where it is: justifying moves words no more than it always did.
void takeSplitFront(Document& lines, int32_t n, int lm, int rm, const WordSplit& split) {
  if (!split || lines.utf8Sequences()) return;
  const std::string line = lines.line(n);
  const size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return;
  const size_t last = line.find_last_not_of(' ');
  // A line that ends in a hyphen has its word split already.
  if (line[last] == '-') return;
  const std::string next = lines.line(n + 1);
  const size_t from = next.find_first_not_of(' ');
  if (from == std::string::npos) return;
  const size_t end = std::min(next.find(' ', from), next.size());
  const std::string_view word = std::string_view(next).substr(from, end - from);
  const int room = rm - lm - static_cast<int>(last + 1 - first) - 1;
  if (room < 3 || word.size() <= static_cast<size_t>(room)) return;
  const LineBreak b = splitWord(word, static_cast<size_t>(room), split);
  if (b.keptLength == 0 || !lines.roomFor(0, 2)) return;
  lines.setLine(n, line.substr(0, last + 1) + " " + keptPart(word, b));
  lines.setSoftHyphen(n, b.hyphen);
  lines.setLine(n + 1, next.substr(0, from) + next.substr(from + b.carriedFrom));
}

void applyToLine(Document& lines, int32_t n, FormatKind kind, int lm, int rm) {
  std::string line = lines.line(n);
  formatLine(line, kind, lm, rm);
  if (line != lines.line(n)) lines.setLine(n, std::move(line));
}

// Aligning adds blanks: the text must keep within the memory budget, so a
// format that would pass it is refused whole, with the box, before any
// line changes.
bool roomToFormat(EditorState& s, FormatKind kind, int32_t from, int32_t to, int lm, int rm,
                  int nextLongerThan) {
  int64_t growth = 0;
  for (int32_t n = from; n <= to; ++n) {
    if (kind == FormatKind::Justify && nextLongerThan >= 0 && s.text.length(n + 1) <= nextLongerThan) continue;
    std::string line = s.text.line(n);
    const int64_t before = static_cast<int64_t>(line.size());
    formatLine(line, kind, lm, rm);
    growth += static_cast<int64_t>(line.size()) - before;
  }
  if (s.text.roomFor(0, growth)) return true;
  showTextTooLong(s);
  return false;
}

}  // namespace

void drawFormatMenu(EditorState& s) {
  Screen& sc = s.screen();
  sc.color(s.colours.colorDialogFg, s.colours.colorDialogBg);
  int row = kMenu.top;
  for (const char* text : kMenuRows) sc.printAt(row++, kMenu.left, utf8ToCp437(text));
  sc.color(s.colours.colorHotKey, s.colours.colorDialogBg);
  for (const MenuChoice& c : kChoices)
    sc.putChar(c.words.top, c.words.left + c.letterAt, static_cast<uint8_t>(c.letter));
  sc.showCursor(false);
}

void showFormatMenu(EditorState& s) {
  drawFormatMenu(s);
  s.cursorVisible = false;
}

void formatLines(Document& lines, FormatKind kind, int32_t from, int32_t to, int lm, int rm,
                 int nextLongerThan, const WordSplit& split) {
  for (int32_t n = from; n <= to; ++n) {
    if (kind == FormatKind::Justify && lines.length(n + 1) <= nextLongerThan) continue;
    if (kind == FormatKind::Justify) takeSplitFront(lines, n, lm, rm, split);
    applyToLine(lines, n, kind, lm, rm);
  }
}

void formatRange(EditorState& s, FormatKind kind, int32_t from, int32_t to, int lm, int rm,
                 int nextLongerThan) {
  if (!roomToFormat(s, kind, from, to, lm, rm, nextLongerThan)) return;
  formatLines(s.text, kind, from, to, lm, rm, nextLongerThan, wordSplitOf(s, s.text));
}

void runFormatCommand(EditorState& s, const KeyCode& key, int lm, int rm, bool redraw) {
  if (!s.config.keyFormatMenu.empty() && key == s.config.keyFormatMenu) return;
  s.cursorVisible = true;
  FormatKind kind{};
  const bool esc = key == keys::kEsc;
  const bool known = key.size() == 1 && formatKindFromLetter(upperCp437(key[0]), kind);
  if (known) {
    if (s.text.blockEnd() != 0) {
      formatRange(s, kind, s.text.blockStart(), s.text.blockEnd(), lm, rm, lm);
    } else if (roomToFormat(s, kind, s.view.curLine, s.view.curLine, lm, rm, -1)) {
      applyToLine(s.text, s.view.curLine, kind, lm, rm);
    }
    s.text.setModified();
  }
  s.prefix = PrefixMode::None;
  if (!known && !esc) {
    // The error box redraws what the menu covered.
    showError(s, "  Falsche Taste gedr\x81" "ckt  -- Taste dr\x81" "cken --  ");
    return;
  }
  if (redraw) {
    // The menu lay over the window and its frame.
    markWindowCovered(s);
    drawFrame(s);
  }
}

LineRange paragraphAround(const EditorState& s, int32_t line) {
  const Document& b = s.text;
  const int32_t last = b.lineCount();
  int32_t up = line;
  while (b.length(up) > s.layout.leftMargin && up != 1) --up;
  const int32_t from = b.length(up) > s.layout.leftMargin ? 1 : up + 1;
  int32_t down = line;
  while (!b.line(down).empty() && down < last) ++down;
  const int32_t to = b.line(down).empty() ? down - 1 : last;
  return {from, to};
}

void formatParagraph(EditorState& s, FormatKind kind) {
  const LineRange p = paragraphAround(s, s.view.curLine);
  const int lm = s.layout.leftMargin, rm = s.layout.rightMargin;
  if (!roomToFormat(s, kind, p.from, kind == FormatKind::Justify ? p.to - 1 : p.to, lm, rm, -1)) return;
  const WordSplit split = wordSplitOf(s, s.text);
  for (int32_t n = p.from; n <= p.to; ++n) {
    if (kind == FormatKind::Justify && n == p.to) break;
    if (kind == FormatKind::Justify) takeSplitFront(s.text, n, lm, rm, split);
    applyToLine(s.text, n, kind, lm, rm);
  }
  // Behind the paragraph, past the empty lines that follow it.
  const int32_t count = s.text.lineCount();
  int32_t e = p.to;
  if (e < count) ++e;
  while (s.text.line(e).empty() && e < count) ++e;
  s.view.curLine = e;
  s.view.scrollDownToCursor();
  s.view.curCol = std::max(s.view.curCol, 2 + s.layout.leftMargin);
  s.text.setModified();
}

}  // namespace orv

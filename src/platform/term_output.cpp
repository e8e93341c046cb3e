// Presenting video memory: only changed cells go to curses, CP437 becomes
// Unicode, attributes become colour pairs; the cursor and its shape; the
// note for a terminal that is too small.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/term_impl.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace orv {

using term::ColourMode;

void writeTerminal(const char* bytes) {
  std::fputs(bytes, stdout);
  std::fflush(stdout);
}

void TerminalBackend::Impl::initColours() {
  if (colourMode == ColourMode::Mono) return;
  if (colourMode == ColourMode::Basic8) {
    // Pair 0 is one of the 64 combinations here; it must be white on black.
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 8; ++fg) {
        const int pair = term::pairNumber(fg, bg, colourMode);
        if (pair != 0)
          init_pair(static_cast<short>(pair), static_cast<short>(term::terminalColour(fg, colourMode)),
                    static_cast<short>(term::terminalColour(bg, colourMode)));
      }
    return;
  }
  // Pair 0 is then the terminal's own colours: curses falls back to it
  // after every update with a shorter sequence, and the area beyond the
  // 80 x 25 screen keeps the terminal's look.
  use_default_colors();
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < 16; ++fg)
      init_extended_pair(term::pairNumber(fg, bg, colourMode), term::terminalColour(fg, colourMode),
                         term::terminalColour(bg, colourMode));
}

bool TerminalBackend::Impl::fits() const { return LINES >= kRows && COLS >= kCols; }

void TerminalBackend::Impl::putCell(int row, int col, uint8_t ch, uint8_t attr) {
  const term::CellLook look = term::cellLook(attr, colourMode);
  wchar_t glyph[2] = {look.hidden ? L' ' : static_cast<wchar_t>(cp437ToUnicode(ch)), L'\0'};
  attr_t attrs = A_NORMAL;
  if (look.bold) attrs |= A_BOLD;
  if (look.reverse) attrs |= A_REVERSE;
  if (look.underline) attrs |= A_UNDERLINE;
  if (look.blink) attrs |= A_BLINK;
  cchar_t cell;
  setcchar(&cell, glyph, attrs, static_cast<short>(look.pair), nullptr);
  mvwadd_wch(stdscr, row - 1, col - 1, &cell);
}

void TerminalBackend::Impl::applyCursor(const CursorState& cursor) {
  const int visible = cursor.visible ? 1 : 0;
  const bool block = cursor.startLine < 5;
  if (linuxConsole) {
    // The console has no DECSCUSR; its "very visible" cursor is the block.
    const int wanted = visible ? (block ? 2 : 1) : 0;
    if (wanted != cursorVisible) curs_set(wanted);
    cursorVisible = wanted;
  } else {
    if (visible != cursorVisible) curs_set(visible);
    cursorVisible = visible;
  }
  // An invisible cursor may stay where the last cell left it.
  leaveok(stdscr, cursor.visible ? FALSE : TRUE);
  if (cursor.visible)
    wmove(stdscr, std::clamp(cursor.row, 1, kRows) - 1, std::clamp(cursor.col, 1, kCols) - 1);
}

void TerminalBackend::Impl::writeCursorShape(const CursorState& cursor) {
  if (linuxConsole) return;
  // Steady underline for a low cursor, steady block for a tall one.
  const int shape = cursor.startLine >= 5 ? 4 : 2;
  if (shape == shapeWritten) return;
  char seq[16];
  std::snprintf(seq, sizeof seq, "\x1b[%d q", shape);
  writeTerminal(seq);
  shapeWritten = shape;
}

void TerminalBackend::Impl::present(const VideoMemory& video, const CursorState& cursor) {
  latest = video;
  latestCursor = cursor;
  haveLatest = true;
  if (!active || tooSmall) return;
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kCols; ++col) {
      const int at = VideoMemory::offset(row, col);
      if (shadowValid && shadow.bytes[at] == video.bytes[at] && shadow.bytes[at + 1] == video.bytes[at + 1])
        continue;
      putCell(row, col, video.bytes[at], video.bytes[at + 1]);
    }
  shadow = video;
  shadowValid = true;
  applyCursor(cursor);
  // refresh sends nothing when neither cells nor the cursor moved.
  wrefresh(stdscr);
  writeCursorShape(cursor);
}

void TerminalBackend::Impl::showSizeNote() {
  // Sizes are held together by no-break spaces; the wrap below breaks only
  // at plain ones.
  const std::wstring text =
      L"Das Terminal ist zu klein. ORVELL-EDT braucht mindestens 80\u00A0x\u00A025 Zeichen - "
      L"bitte vergrößern Sie das Fenster. (Jetzt: " +
      std::to_wstring(COLS) + L"\u00A0x\u00A0" + std::to_wstring(LINES) + L")";
  // Word-wrapped to whatever width there is.
  const size_t width = static_cast<size_t>(std::max(COLS, 1));
  std::vector<std::wstring> lines;
  std::wstring line;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(L' ', pos);
    if (end == std::wstring::npos) end = text.size();
    std::wstring word = text.substr(pos, end - pos);
    pos = end + 1;
    while (word.size() > width) {
      if (!line.empty()) lines.push_back(line), line = L"";
      lines.push_back(word.substr(0, width));
      word = word.substr(width);
    }
    if (line.empty())
      line = word;
    else if (line.size() + 1 + word.size() <= width)
      line += L" " + word;
    else
      lines.push_back(line), line = word;
  }
  if (!line.empty()) lines.push_back(line);

  werase(stdscr);
  wattrset(stdscr, A_NORMAL);
  for (size_t i = 0; i < lines.size() && static_cast<int>(i) < LINES; ++i)
    mvwaddnwstr(stdscr, static_cast<int>(i), 0, lines[i].c_str(), static_cast<int>(lines[i].size()));
  curs_set(0);
  cursorVisible = 0;
  leaveok(stdscr, TRUE);
  shadowValid = false;
  wrefresh(stdscr);
}

void TerminalBackend::Impl::repaintAll() {
  clearok(curscr, TRUE);
  werase(stdscr);
  shadowValid = false;
  cursorVisible = -1;
  if (haveLatest)
    present(latest, latestCursor);
  else
    wrefresh(stdscr);
}

void TerminalBackend::Impl::checkSize() {
  tooSmall = !fits();
  if (tooSmall)
    showSizeNote();
  else
    repaintAll();
}

}  // namespace orv

#include "app/main_screen_clicks.h"

#include <algorithm>

#include "core/display.h"
#include "platform/machine/keys.h"
#include "textops/margin_change.h"
#include "ui/key_wait.h"
#include "ui/window_services.h"

namespace orv {

namespace {

constexpr uint8_t kVertical = 0xB3;  // │
constexpr int kDragPollMs = 20;
constexpr double kKeyLinePause = 0.2;
constexpr double kArrowPause = 0.05;

void placeCursor(EditorState& s, int row, int col) {
  // Below the last line: the cursor goes to the last line instead.
  s.view.curLine = std::min(s.view.topLine + (row - s.rows.firstText), s.text.lineCount());
  const int behindLast = s.text.length(s.view.curLine) + s.layout.leftMargin + 2;
  col = std::max(std::min(col, behindLast), s.layout.leftMargin + 2);
  s.view.curCol = std::min(col, 79);
}

// A track row stands for a part of the document; the cursor keeps its
// screen row.
void scrollBarClick(EditorState& s, int row) {
  const int32_t lineCount = s.text.lineCount();
  const int32_t step = linesPerTrackRow(s.text);
  int32_t top = step * (row - s.rows.firstText);
  if (row == s.rows.lastText - 1) top = lineCount - (kTextRows - 1);
  if (row == s.rows.firstText + 1) top = 1;
  const int rowOffset = s.view.rowInWindow();
  top = std::max<int32_t>(top, 1);
  s.view.curLine = top + rowOffset;
  if (s.view.curLine > lineCount) {
    s.view.curLine = lineCount;
    top = std::max<int32_t>(1, s.view.curLine - rowOffset);
  }
  s.view.topLine = top;
  s.view.curCol = std::max(s.view.curCol, s.layout.leftMargin + 2);
}

void showDragColumn(EditorState& s, int col) {
  s.screen().color(s.colours.colorStatus, s.colours.colorBackground);
  s.screen().printAt(s.rows.status, 77, " " + std::to_string(col - 1) + " ");
}

// Drags the margin marker at column col along the ruler until the button is
// let go, then puts the new margin into force. A terminal cannot hold the
// pointer on the ruler row, so only the reported column counts, limited to
// the width of the screen. A key typed during the drag is kept in key and
// handled after it.
void dragMargin(EditorState& s, KeyCode& key, int col) {
  Screen& sc = s.screen();
  const bool leftMarker = col == s.layout.leftMargin + 1;
  showDragColumn(s, col);
  int last = col;
  uint8_t underChar = sc.charAt(s.rows.ruler, col), underAttr = sc.attrAt(s.rows.ruler, col);
  for (;;) {
    const InputEvent ev = s.machine.poll(kDragPollMs);
    if (ev.kind == InputEvent::Kind::Hangup || ev.kind == InputEvent::Kind::Terminate) endOnSignal(s);
    if (ev.kind == InputEvent::Kind::Key && ev.key.hotKey == 0 && key.empty()) key = ev.key.code;
    const MouseState m = s.machine.backend.mouse();
    if (m.buttons == 0) break;
    const int now = std::clamp(m.x, 0, 632) / 8 + 1;
    if (now == last) continue;
    sc.video.set(s.rows.ruler, last, underChar, underAttr);
    underChar = sc.charAt(s.rows.ruler, now);
    underAttr = sc.attrAt(s.rows.ruler, now);
    sc.color(s.colours.colorFrame, s.colours.colorBackground);
    sc.putChar(s.rows.ruler, now, kVertical);
    showDragColumn(s, now);
    last = now;
  }

  int newLeft = s.layout.leftMargin, newRight = s.layout.rightMargin;
  if (leftMarker)
    newLeft = std::min(last - 1, s.layout.rightMargin - 20);
  else
    newRight = std::max(last - 2, s.layout.leftMargin + 20);
  showMessage(s, "  Einen Moment bitte ...  ", " Hinweis ", s.colours.colorDialogFg, s.colours.colorDialogBg,
              18);
  s.machine.present();
  markWindowCovered(s);
  applyMarginChange(s, newLeft, newRight);
}

}  // namespace

void mainScreenClick(EditorState& s, KeyCode& key, int row, int col) {
  const int L = s.layout.leftMargin, R = s.layout.rightMargin;
  for (const KeyLineLabel& z : keyLineLabels()) {
    if (row != z.row || col < z.clickFrom || col > z.clickTo) continue;
    key = s.config.*z.key;
    if (row == 25) s.machine.backend.pause(kKeyLinePause);
    return;
  }
  if (row >= s.rows.firstText && row <= s.rows.lastText && col >= L + 2 && col <= R + 1) {
    placeCursor(s, row, col);
    return;
  }
  if (col == R + 2 && (row == s.rows.firstText || row == s.rows.lastText)) {
    key = row == s.rows.firstText ? keys::kUp : keys::kDown;
    s.machine.backend.pause(kArrowPause);
    return;
  }
  if (row == s.rows.ruler) {
    if (col == L + 1 || col == R + 2)
      dragMargin(s, key, col);
    else
      key = s.config.keyTabs;
    return;
  }
  const int buttonsEnd = kStatusButtonsColumn + kStatusButtonWidth * static_cast<int>(statusButtons().size());
  if (row == s.rows.status && col >= kStatusButtonsColumn && col < buttonsEnd) {
    key = s.config.*statusButtons()[static_cast<size_t>((col - kStatusButtonsColumn) / kStatusButtonWidth)].key;
    return;
  }
  if (col == R + 2 && row > s.rows.firstText && row < s.rows.lastText) scrollBarClick(s, row);
}

}  // namespace orv

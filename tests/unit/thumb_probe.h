// The scroll bar's thumb in tests of boxes that save the rows they cover: a
// thumb left where the bar was drawn last, and the rows that show one.
#pragma once
#include <cstdint>
#include <vector>

#include "core/display.h"
#include "core/editor_state.h"
#include "platform/machine/video_memory.h"

namespace orv {

// Draws the frame and the window with the cursor on the last line, so the
// thumb stands at the foot of the track, then moves the cursor one line up:
// the thumb stays there until the bar is drawn anew. The text needs more
// lines than the window. The thumb shows in the track's colours swapped.
inline void thumbAtFootCursorOneUp(EditorState& s) {
  s.colours.colorFrame = 7;
  s.colours.colorBackground = 1;
  s.view.curLine = s.text.lineCount();
  s.view.topLine = s.view.curLine - 19;
  drawFrame(s);
  redrawWindow(s);
  --s.view.curLine;
}

// The rows of the track that show the thumb.
inline std::vector<int> thumbRows(EditorState& s) {
  const uint8_t thumb = makeAttr(s.colours.colorBackground, s.colours.colorFrame);
  std::vector<int> rows;
  for (int r = s.rows.firstText + 1; r < s.rows.lastText; ++r)
    if (s.machine.screen.attrAt(r, s.layout.rightMargin + 2) == thumb) rows.push_back(r);
  return rows;
}

}  // namespace orv

// The room a dialog opens on entry. It keeps what the dialog may change -
// the screen context (helpTopic) and the click zones, the cursor with its
// shape, the colour and, when asked, the rows it covers - and gives all of
// it back on every way out. A nested dialog thus hands its caller's context
// back without a hand-written restore. An exception (a restart, the end of
// the program, a lost terminal) gets the context and zones back too, but
// leaves the screen as it found it: whoever catches it draws a new one or
// none, and rows put back over a cleared screen would only show through.
#pragma once
#include <string>

#include "core/editor_state.h"
#include "ui/box.h"

namespace orv {

// Rows fromRow..toRow of the screen; 0 for none.
struct CoveredRows {
  int fromRow = 0;
  int toRow = 0;
};
// The rows a dialog's box covers.
constexpr CoveredRows rowsOf(const Box& box) { return {box.top, box.bottom()}; }

class DialogScope {
 public:
  DialogScope(EditorState& s, ScreenContext context, ClickZones zones = {}, CoveredRows rows = {});
  ~DialogScope();
  DialogScope(const DialogScope&) = delete;
  DialogScope& operator=(const DialogScope&) = delete;

  // For a dialog whose labels change while it is open.
  void change(ScreenContext context, ClickZones zones);

 private:
  EditorState& s_;
  ScreenContext topic_;
  ClickZones zones_;
  CursorState cursor_;
  int fg_, bg_;
  CoveredRows rows_;
  SavedRows savedRows_;
  int thumbAtOpen_;
  uint64_t paintsAtOpen_;
  int exceptionsAtEntry_;
};

}  // namespace orv

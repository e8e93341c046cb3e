#include "ui/dialog_scope.h"

#include <exception>
#include <utility>

#include "core/display.h"

namespace orv {

DialogScope::DialogScope(EditorState& s, ScreenContext context, ClickZones zones, CoveredRows rows)
    : s_(s),
      topic_(s.helpTopic),
      zones_(std::move(s.clickZones)),
      cursor_(s.screen().cursor),
      fg_(s.screen().fg()),
      bg_(s.screen().bg()),
      rows_(rows),
      thumbAtOpen_(s.rows.thumb),
      paintsAtOpen_(s.painted.paints),
      exceptionsAtEntry_(std::uncaught_exceptions()) {
  if (rows_.fromRow > 0) savedRows_ = s.screen().saveRows(rows_.fromRow, rows_.toRow);
  change(context, std::move(zones));
}

DialogScope::~DialogScope() {
  if (std::uncaught_exceptions() == exceptionsAtEntry_) {
    Screen& sc = s_.screen();
    if (rows_.fromRow > 0) sc.restoreRows(savedRows_, rows_.fromRow);
    // Rows drawn meanwhile are older again where the copy went back.
    if (rows_.fromRow > 0 && s_.painted.paints != paintsAtOpen_) markWindowCovered(s_);
    // Back on the main screen: an error box meanwhile may have moved the
    // scroll-bar thumb, and the rows given back show it where it was.
    if (rows_.fromRow > 0 && topic_ == kMainScreenContext && s_.configRead) drawScrollBar(s_);
    // Over another dialog the bar is not drawn whole, but where the rows
    // show it, the thumb goes where an error box meanwhile drew it: the
    // dialog below repaints rows by s.rows.thumb.
    else if (rows_.fromRow > 0 && s_.configRead) moveThumbInRows(s_, thumbAtOpen_, rows_.fromRow, rows_.toRow);
    sc.cursor = cursor_;
    sc.color(fg_, bg_);
  }
  s_.helpTopic = topic_;
  s_.clickZones = std::move(zones_);
}

void DialogScope::change(ScreenContext context, ClickZones zones) {
  s_.helpTopic = context;
  s_.clickZones = std::move(zones);
}

}  // namespace orv

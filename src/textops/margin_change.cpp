#include "textops/margin_change.h"

#include "core/display.h"
#include "edit/editing.h"
#include "textops/tab_window.h"

namespace orv {

namespace {

// Tab stops keep their place relative to the text: the ruler shifts by as
// many columns as the left margin moved.
void shiftRuler(EditorState& s, int oldLeft) {
  const char fill = s.ruler.fill.empty() ? '~' : s.ruler.fill[0];
  const int by = s.layout.leftMargin - oldLeft;
  std::string& ruler = s.layout.rulerLine;
  ruler.resize(80, fill);
  if (by > 0) {
    ruler = (std::string(static_cast<size_t>(by), fill) + ruler).substr(0, 80);
  } else if (by < 0) {
    const std::string longer = ruler + std::string(static_cast<size_t>(-by), fill);
    ruler = longer.substr(longer.size() - 80);
  }
}

bool sameLines(const Document& a, const Document& b) {
  if (a.lineCount() != b.lineCount() || a.softEnds() != b.softEnds()) return false;
  for (int32_t n = 1; n <= a.lineCount(); ++n)
    if (a.line(n) != b.line(n)) return false;
  return true;
}

}  // namespace

bool applyMarginChange(EditorState& s, int newLeft, int newRight) {
  const int oldLeft = s.layout.leftMargin, oldRight = s.layout.rightMargin;
  s.layout.leftMargin = newLeft;
  s.layout.rightMargin = newRight;
  return applyMargins(s, oldLeft, oldRight);
}

bool applyMargins(EditorState& s, int oldLeft, int oldRight, bool confirmed) {
  const int newLeft = s.layout.leftMargin, newRight = s.layout.rightMargin;
  // Re-broken on a copy first: a re-break that runs out of memory or lines
  // half way would leave lines wider than the new margins, so then the
  // margins and the text stay as they were.
  Document text(s.machine.textBudget);
  text.assign(s.text);
  int32_t from = 1;
  if (!reflowLines(s, text, newLeft, newRight, from, false, true)) {
    s.layout.leftMargin = oldLeft;
    s.layout.rightMargin = oldRight;
    showTextTooLong(s);
    drawFrame(s);
    markWindowCovered(s);
    return false;
  }
  // Only a wider line can take words back from the next one.
  if (newRight - newLeft > oldRight - oldLeft) rewrapText(s, text, newLeft, newRight, 1, true);
  // A dialog left with Esc over a text that needed no new breaks changed
  // nothing: no undo step, no question at the end.
  if (!confirmed && sameLines(text, s.text)) {
    drawFrame(s);
    return true;
  }
  s.text.assign(text);

  shiftRuler(s, oldLeft);
  tabStopsFromRuler(s);
  if (newLeft != oldLeft || newRight != oldRight) s.text.clearBlock();

  // The line under the cursor now holds other words; its start is the one
  // column that is sure to mean the same.
  s.view.curCol = s.layout.leftMargin + 2;
  if (s.view.curLine > s.text.lineCount()) {
    s.view.curLine = 1;
    s.view.topLine = 1;
  }
  drawFrame(s);
  s.text.setModified();
  return true;
}

}  // namespace orv

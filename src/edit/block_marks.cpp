#include "edit/editing.h"

namespace orv {

// blockEnd = 0 means only the begin is set; it stays 0 so that the open
// begin never turns into a marked block by a shift.

void blockLineInserted(EditorState& s, int32_t n) {
  if (s.blockStart > n) {
    ++s.blockStart;
    if (s.blockEnd != 0) ++s.blockEnd;
  } else if (s.blockStart <= n && n <= s.blockEnd) {
    ++s.blockEnd;
  }
}

void blockLineRemoved(EditorState& s, int32_t n) {
  if (s.blockStart > n) {
    --s.blockStart;
    if (s.blockEnd != 0) --s.blockEnd;
  } else if (s.blockStart <= n && n <= s.blockEnd) {
    --s.blockEnd;
    // The block was that one line: it is gone.
    if (s.blockEnd < s.blockStart) s.blockStart = s.blockEnd = 0;
  }
}

void keepBlockInText(EditorState& s) {
  const int32_t n = s.buffer.lineCount;
  if (s.blockEnd == 0) {
    if (s.blockStart > n) s.blockStart = 0;
    return;
  }
  if (s.blockEnd > n) s.blockEnd = n;
  if (s.blockStart < 1 || s.blockStart > s.blockEnd) s.blockStart = s.blockEnd = 0;
}

void blockLineSplit(EditorState& s, int32_t n) {
  if (s.blockStart != 0 && s.blockStart >= n) {
    ++s.blockStart;
    if (s.blockEnd != 0) ++s.blockEnd;
  } else if (s.blockStart < n && n <= s.blockEnd) {
    ++s.blockEnd;
  }
}

}  // namespace orv

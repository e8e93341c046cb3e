// The text window over the document: which line the cursor is on, which
// line the window's first row shows, and the cursor's screen column. The
// cursor's screen row is not kept: it follows from the two lines and the
// place of the text rows, so it can never disagree with them.
#pragma once
#include <cstdint>

namespace orv {

// The text window's height in rows, at either place of the status line.
inline constexpr int kTextRows = 20;

struct View {
  int32_t curLine = 1;
  int32_t topLine = 1;
  int curCol = 2;

  // The cursor's row counted from the window's first row (0 .. kTextRows - 1).
  int rowInWindow() const { return static_cast<int>(curLine - topLine); }
  // The last line the window shows.
  int32_t bottomLine() const { return topLine + kTextRows - 1; }
  // A cursor line below the window becomes its last line; true when the
  // window moved for it.
  bool scrollDownToCursor() {
    if (curLine <= bottomLine()) return false;
    topLine = curLine - (kTextRows - 1);
    return true;
  }
  bool operator==(const View&) const = default;
};

}  // namespace orv

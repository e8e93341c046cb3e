#include "textops/block_format.h"

#include <algorithm>
#include <limits>
#include <string>

#include "config/key_codes.h"
#include "core/display.h"
#include "edit/editing.h"
#include "ui/key_wait.h"
#include "core/string_helpers.h"
#include "textops/format.h"
#include "textops/margins_dialog.h"
#include "ui/dialog_scope.h"
#include "ui/window_services.h"
#include "platform/keys.h"

namespace orv {

namespace {

void closeWindows(EditorState& s) {
  redrawWindow(s);
  drawFrame(s);
}

// The format letter, or false for Esc.
bool chooseFormat(EditorState& s, FormatKind& kind) {
  DialogScope scope(s, "format", formatMenuZones());
  drawFormatMenu(s);
  for (;;) {
    const KeyCode key = waitForKey(s);
    if (key == keys::kEsc) return false;
    if (key.size() == 1 && formatKindFromLetter(upperCp437(key[0]), kind)) return true;
  }
}

}  // namespace

void formatBlockToMargins(EditorState& s) {
  // The block menu may still stand over the text.
  redrawWindow(s);
  int left = s.layout.leftMargin, right = s.layout.rightMargin, mode = kMarginsBlock;
  marginsDialog(s, left, right, mode);
  if (mode == kMarginsCancelled) {
    closeWindows(s);
    return;
  }
  redrawWindow(s);
  FormatKind kind{};
  if (!chooseFormat(s, kind)) {
    closeWindows(s);
    return;
  }

  // The whole result is built aside first, so that a text that would not
  // fit is refused before anything has changed.
  const int32_t first = s.blockStart;
  const int32_t n = s.blockEnd - s.blockStart + 1;
  int64_t chars = 0;
  TextBuffer before, lines;
  before.reset(n);
  for (int32_t i = 0; i < n; ++i) {
    before.setLine(i + 1, s.buffer.line(first + i));
    chars += s.buffer.length(first + i);
  }
  before.lineCount = n;
  // Every break keeps at least one character, so this many lines always do.
  const int64_t room = std::min<int64_t>(int64_t{n} + chars + 2, std::numeric_limits<int32_t>::max() - 21);
  lines.reset(static_cast<int32_t>(room));
  for (int32_t i = 1; i <= n; ++i) {
    std::string line = before.line(i);
    line.erase(0, std::min(line.size(), line.find_first_not_of(' ')));
    lines.setLine(i, std::move(line));
  }
  int32_t m = n, from = 1;
  if (hasRoom(s)) reflowLines(s, lines, left, right, m, from);

  // As the format menu does with the block's own margins: a line is
  // justified only when the one after it (behind the block, the text's
  // next line) is longer than the left margin.
  lines.setLine(m + 1, s.buffer.line(s.blockEnd + 1));
  formatLines(lines, kind, 1, m, left, right, left);
  lines.setLine(m + 1, "");
  const std::string indent(static_cast<size_t>(left - s.layout.leftMargin), ' ');
  if (!indent.empty())
    for (int32_t i = 1; i <= m; ++i)
      if (!lines.line(i).empty()) lines.setLine(i, indent + lines.line(i));

  const int64_t newCount = int64_t{s.buffer.lineCount} - n + m;
  const int64_t newBytes = s.buffer.bytesUsed() - before.bytesUsed() + lines.bytesUsed();
  if (!hasRoom(s) || newCount > s.buffer.maxLines() || s.machine.textBudget - newBytes < 15000) {
    showError(s, "  Der Text w\x81rde zu lang werden  -- Taste dr\x81" "cken --  ");
    closeWindows(s);
    return;
  }

  const int32_t common = std::min(n, m);
  for (int32_t i = 0; i < common; ++i) s.buffer.setLine(first + i, lines.line(i + 1));
  if (m < n) {
    s.buffer.deleteLines(first + m, n - m);
  } else {
    for (int32_t i = n; i < m; ++i) {
      s.buffer.insertLine(first + i, lines.line(i + 1));
      ++s.buffer.lineCount;
    }
  }
  s.buffer.lineCount = static_cast<int32_t>(newCount);
  if (s.curLine > s.buffer.lineCount) {
    s.curLine = s.topLine;
    s.curRow = s.rows.firstText;
  }
  s.blockEnd = first + m - 1;
  setModified(s);
  closeWindows(s);
}

}  // namespace orv

#include "textops/block_format.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "config/key_codes.h"
#include "core/display.h"
#include "edit/editing.h"
#include "ui/key_wait.h"
#include "core/string_helpers.h"
#include "textops/format.h"
#include "textops/margins_dialog.h"
#include "ui/dialog_scope.h"
#include "ui/progress_box.h"
#include "ui/window_services.h"
#include "platform/machine/keys.h"

namespace orv {

namespace {

// The offsets among lines first..first+count-1 of those with a soft hyphen.
std::vector<int32_t> softHyphensOf(const Document& text, int32_t first, int32_t count) {
  std::vector<int32_t> out;
  for (int32_t n : text.softHyphens())
    if (n >= first && n < first + count) out.push_back(n - first);
  return out;
}

void closeWindows(EditorState& s) {
  redrawWindow(s);
  drawFrame(s);
}

// The format letter, or false for Esc.
bool chooseFormat(EditorState& s, FormatKind& kind) {
  DialogScope scope(s, ScreenContext::FormatMenu, formatMenuZones());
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
  const int32_t first = s.text.blockStart();
  const int32_t last = s.text.blockEnd();
  const int32_t n = last - first + 1;
  int64_t chars = 0, bytesBefore = 0;
  LineList trimmed;
  // Taking the lines, re-breaking and justifying them, and putting them
  // back: a third of the count each.
  std::optional<ProgressBox> progress;
  progress.emplace(s, "Der Block wird formatiert ...", false, 1024);
  for (int32_t i = 0; i < n; ++i) {
    const LineView line = s.text.line(first + i);
    chars += static_cast<int64_t>(line.size());
    bytesBefore += TextBuffer::storedBytes(line.size()) + TextBuffer::kRecordBytes;
    trimmed.add(line.substr(std::min(line.size(), line.find_first_not_of(' '))));
    progress->step(i, 3 * int64_t{n});
  }
  // Every break keeps at least one character, so this many lines always do.
  const int64_t room = std::min<int64_t>(int64_t{n} + chars + 2, std::numeric_limits<int32_t>::max() - 21);
  Document lines(s.machine.textBudget);
  lines.reset(static_cast<int32_t>(room));
  lines.replaceLines(1, 1, trimmed);
  // Words split by an earlier wrap stay split softly: carried on, they
  // come together again.
  lines.setSoftHyphens(1, n, softHyphensOf(s.text, first, n));
  int32_t from = 1;
  if (s.text.roomFor(0, 0, Document::Keep::reserve)) reflowLines(s, lines, left, right, from, true, true);
  const int32_t m = lines.lineCount();

  // A line is justified when the one after it is not empty (the block's last line
  // when text follows the block): its lines are still unindented here, so
  // the test of the format menu against the left margin would justify
  // nothing.
  lines.setLine(m + 1, s.text.line(last + 1));
  formatLines(lines, kind, 1, m, left, right, 0, wordSplitOf(s, lines));
  lines.setLine(m + 1, "");
  const std::string indent(static_cast<size_t>(left - s.layout.leftMargin), ' ');
  if (!indent.empty())
    for (int32_t i = 1; i <= m; ++i)
      if (!lines.line(i).empty()) lines.setLine(i, indent + lines.line(i));

  // What the lines take, records included, is known: it is the growth,
  // with no overhead charged per new line on top; and the reserve must be
  // left even when the block shrinks.
  const int64_t growth = std::max<int64_t>(lines.bytesUsed() - bytesBefore, 0);
  if (!s.text.roomFor(m - n, growth - TextBuffer::kLineOverhead * std::max(m - n, 0), Document::Keep::reserve)) {
    progress.reset();
    showError(s, "  Der Text w\x81rde zu lang werden  -- Taste dr\x81" "cken --  ");
    closeWindows(s);
    return;
  }

  LineList formatted;
  for (int32_t i = 1; i <= m; ++i) {
    formatted.add(lines.line(i));
    progress->step(2 * int64_t{n} + int64_t{n} * i / m, 3 * int64_t{n});
  }
  s.text.replaceLines(first, n, formatted);
  s.text.setSoftHyphens(first, m, softHyphensOf(lines, 1, m));
  if (s.view.curLine > s.text.lineCount()) {
    s.view.curLine = s.view.topLine;
  }
  s.text.setBlock(first, first + m - 1);
  s.text.setModified();
  progress.reset();
  closeWindows(s);
}

}  // namespace orv

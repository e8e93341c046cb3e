// Re-breaking whole ranges of lines at a width: after loading, after margin
// changes and for the block format command.
#include "core/editing.h"
#include "core/string_helpers.h"
#include "core/word_wrap.h"

namespace orv {

void reflowLines(EditorState& s, TextBuffer& lines, int lm, int rm, int32_t& count, int32_t& i) {
  const int w = rm - lm;
  if (w < 1) return;
  const int32_t maxLines = lines.maxLines();
  // insertLine and deleteLines move the lines up to the buffer's own count.
  lines.lineCount = count;
  bool tooLong = false;
  std::string kept, carried;
  while (i <= count && i <= maxLines) {
    if (!hasRoom(s)) {
      tooLong = true;
      break;
    }
    if (lines.length(i) > w) {
      do {
        const int32_t next = i + 1;
        // Carrying into an empty line adds a line (unless it is the last of
        // the text); a full text stops here rather than push one out.
        if (count >= maxLines && next != count && trimRight(lines.line(next)).empty()) {
          tooLong = true;
          break;
        }
        splitAtWidth(lines.line(i), w, kept, carried);
        lines.setLine(i, kept);
        i = next;
        std::string received = trimRight(carried + " " + lines.line(i));
        const bool wasEmpty = received == trimRight(carried);
        lines.setLine(i, std::move(received));
        if (wasEmpty) {
          if (count < maxLines) ++count;
          lines.lineCount = count;
          lines.insertLine(i + 1, "");
        }
      } while (lines.length(i) > w && i != count + 1);
      if (tooLong) break;
    }
    ++i;
  }
  if (tooLong) showTextTooLong(s);
  if (count < maxLines && !lines.line(count + 1).empty()) ++count;
  lines.lineCount = count;
}

void rewrapText(EditorState& s, TextBuffer& lines, int lm, int rm, int32_t& count, int32_t i) {
  if (s.config.rewrapOnMarginChange == "N") return;
  const int w = rm - lm;
  if (w < 1) return;
  lines.lineCount = count;
  std::string kept, carried;
  while (i <= count) {
    // Go on to a line that has a non-empty line after it: a paragraph of one
    // line keeps the empty line behind it, and an empty line - also one
    // the range starts on - is never joined.
    bool pastEnd = false;
    while (lines.line(i).empty() || lines.line(i + 1).empty()) {
      if (++i > count) {
        pastEnd = true;
        break;
      }
    }
    if (pastEnd) break;

    std::string joined = lines.line(i) + " " + lines.line(i + 1);
    if (static_cast<int>(joined.size()) > w) {
      splitAtWidth(joined, w, kept, carried);
      lines.setLine(i, kept);
      if (!carried.empty()) {
        lines.setLine(i + 1, carried);
        ++i;
        continue;
      }
      // Only a trailing blank went past the width: nothing is left for the
      // next line, which goes as in a join.
    } else {
      lines.setLine(i, std::move(joined));
    }
    lines.deleteLines(i + 1, 1);
    --count;
    lines.lineCount = count;
  }
  if (count < lines.maxLines() && !lines.line(count + 1).empty()) ++count;
  lines.lineCount = count;
}

}  // namespace orv

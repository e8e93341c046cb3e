// Re-breaking whole ranges of lines at a width: after loading, after margin
// changes and for the block format command.
#include "core/reflow.h"

#include <string_view>

#include "core/editing.h"
#include "core/word_wrap.h"

namespace orv {

namespace {

bool allBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

// A margin change sends a whole text through here, so each break builds
// just the one new line and cuts the old one where it stands.
void reflowLines(EditorState& s, TextBuffer& lines, int lm, int rm, int32_t& count, int32_t& i) {
  const int w = rm - lm;
  if (w < 1) return;
  const int32_t maxLines = lines.maxLines();
  // insertLine and deleteLines move the lines up to the buffer's own count.
  lines.lineCount = count;
  bool tooLong = false;
  while (i <= count && i <= maxLines) {
    if (!hasRoom(s)) {
      tooLong = true;
      break;
    }
    if (lines.length(i) > w) {
      do {
        const int32_t next = i + 1;
        const std::string& receiver = lines.line(next);
        // Carrying into an empty line adds a line (unless it is the last of
        // the text); a full text stops here rather than push one out.
        if (count >= maxLines && next != count && allBlank(receiver)) {
          tooLong = true;
          break;
        }
        const std::string& line = lines.line(i);
        const LineBreak cut = breakAtWidth(line, w);
        std::string_view carried = std::string_view(line).substr(cut.carriedFrom);
        // The carried words go in front of the next line, and the blanks
        // that would end up last are dropped.
        const size_t receiverEnd = receiver.find_last_not_of(' ');
        const bool wasEmpty = receiverEnd == std::string::npos;
        std::string received;
        if (wasEmpty) {
          const size_t end = carried.find_last_not_of(' ');
          received.assign(carried.substr(0, end == std::string_view::npos ? 0 : end + 1));
        } else {
          received.reserve(carried.size() + 1 + receiverEnd + 1);
          received.append(carried).append(1, ' ').append(receiver, 0, receiverEnd + 1);
        }
        lines.keepFront(i, cut.keptLength);
        i = next;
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

// The same steps as reflowLines, one line behind the reading: a line no
// longer than the width stays as it is; a longer one is broken and the
// words after the break go in front of the next line, which may then be
// too long in turn. Carried into an empty line they make a line of their
// own, and an empty line follows.
void ReflowingWriter::add(std::string_view line) {
  if (carrying_) {
    receive(line);
    return;
  }
  if (line.size() <= width_) {
    put(std::string(line));
    return;
  }
  const LineBreak cut = breakAtWidth(line, static_cast<int>(width_));
  ++breaks_;
  put(std::string(line.substr(0, cut.keptLength)));
  carried_.assign(line.substr(cut.carriedFrom));
  carrying_ = true;
}

void ReflowingWriter::receive(std::string_view line) {
  for (;;) {
    const size_t end = line.find_last_not_of(' ');
    const bool wasEmpty = end == std::string_view::npos;
    if (wasEmpty) {
      const size_t last = carried_.find_last_not_of(' ');
      joined_.assign(carried_, 0, last == std::string::npos ? 0 : last + 1);
      ++inserted_;
    } else {
      joined_.assign(carried_).append(1, ' ').append(line.substr(0, end + 1));
    }
    if (joined_.size() <= width_) {
      put(std::string(joined_));
      carrying_ = false;
      if (wasEmpty) put(std::string());
      return;
    }
    const LineBreak cut = breakAtWidth(joined_, static_cast<int>(width_));
    ++breaks_;
    put(std::string(joined_, 0, cut.keptLength));
    carried_.assign(joined_, cut.carriedFrom);
    // Into a line that came from the file the next line's words follow;
    // the empty line that went in behind takes them at once.
    if (!wasEmpty) return;
    line = {};
  }
}

void ReflowingWriter::finish() {
  if (carrying_) receive({});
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

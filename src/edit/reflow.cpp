// Re-breaking whole ranges of lines at a width: after loading, after margin
// changes and for the block format command.
#include "edit/reflow.h"

#include <string_view>

#include "edit/editing.h"
#include "edit/word_wrap.h"

namespace orv {

namespace {

bool allBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

// A margin change sends a whole text through here. Words carried on from
// a broken line wait in carried rather than in the buffer: only their front
// is looked at and taken for each line, so even one very long line is
// broken in time proportional to its length. Meanwhile the line they belong
// to holds a one-character stand-in; where the buffer keeps a line depends
// only on whether it is empty, and nothing reads the text before it is
// written for good.
bool reflowLines(EditorState& s, Document& lines, int lm, int rm, int32_t& i, bool report, bool hyphenate) {
  const int w = rm - lm;
  if (w < 1) return true;
  const WordSplit split = hyphenate ? wordSplitOf(s, lines) : WordSplit{};
  const size_t width = static_cast<size_t>(w);
  const int32_t maxLines = lines.maxLines();
  bool tooLong = false;
  std::string carried;  // from carriedFrom on: the text of line i while held
  size_t carriedFrom = 0;
  while (i <= lines.lineCount() && i <= maxLines) {
    // The lines given may be a trial copy of the text: their own memory
    // counts.
    if (!lines.roomFor(0, 0, Document::Keep::reserve)) {
      tooLong = true;
      break;
    }
    if (lines.length(i) > w) {
      bool held = false;
      bool more = false;
      bool soft = false;  // the line being broken ended softly
      bool hyph = false;  // ... or with a soft hyphen
      do {
        const int32_t next = i + 1;
        const std::string& receiver = lines.line(next);
        // Carrying into an empty line adds a line (unless it is the last of
        // the text); a full text stops here rather than push one out.
        const int32_t count = lines.lineCount();
        if (count >= maxLines && next != count && allBlank(receiver)) {
          tooLong = true;
          break;
        }
        std::string kept;
        size_t keptLength = 0;
        bool hyphenBreak = false;
        if (held) {
          const std::string_view text = std::string_view(carried).substr(carriedFrom);
          const LineBreak cut = breakAtWidth(text, w, lines.utf8Sequences(), split);
          kept = keptPart(text, cut);
          hyphenBreak = cut.hyphen;
          carriedFrom += cut.carriedFrom;
          if (carriedFrom * 2 > carried.size()) {
            carried.erase(0, carriedFrom);
            carriedFrom = 0;
          }
        } else {
          const std::string& line = lines.line(i);
          const LineBreak cut = breakAtWidth(line, w, lines.utf8Sequences(), split);
          soft = lines.softEnd(i);
          hyph = lines.softHyphen(i);
          carried.assign(line, cut.carriedFrom);
          carriedFrom = 0;
          keptLength = cut.keptLength;
          hyphenBreak = cut.hyphen;
          if (hyphenBreak) kept = keptPart(line, cut);
        }
        // The carried words go in front of the next line, and the blanks
        // that would end up last are dropped.
        const size_t receiverEnd = receiver.find_last_not_of(' ');
        const bool wasEmpty = receiverEnd == std::string::npos;
        if (wasEmpty) {
          const size_t last = carried.find_last_not_of(' ');
          carried.resize(last == std::string::npos || last < carriedFrom ? carriedFrom : last + 1);
        } else {
          // The rest of a line broken softly is joined without a blank;
          // the front of a split word joins its rest without the hyphen.
          if (hyph && carried.size() > carriedFrom && carried.back() == '-')
            carried.pop_back();
          else if (!soft)
            carried.append(1, ' ');
          carried.append(receiver, 0, receiverEnd + 1);
        }
        // The break made here is a real line end; the receiving line's
        // own end goes on behind the words.
        soft = lines.softEnd(next);
        hyph = lines.softHyphen(next);
        lines.setSoftEnd(i, false);
        if (held || hyphenBreak)
          lines.setLine(i, std::move(kept));
        else
          lines.keepFront(i, keptLength);
        lines.setSoftHyphen(i, hyphenBreak);
        i = next;
        // Carried into an empty line, the words are followed by an empty
        // line that goes in behind them.
        const int32_t countAfter = wasEmpty && count < maxLines ? count + 1 : count;
        more = carried.size() - carriedFrom > width && i != countAfter + 1;
        held = more;
        lines.setLine(i, held ? std::string(1, 'x') : carried.substr(carriedFrom));
        // The receiving line's end is behind the words: so is its hyphen.
        if (!held && hyph) lines.setSoftHyphen(i, true);
        if (wasEmpty) lines.insertLine(i + 1, "");
      } while (more);
      if (tooLong) {
        if (held) lines.setLine(i, carried.substr(carriedFrom));
        if (held && hyph) lines.setSoftHyphen(i, true);
        break;
      }
    }
    ++i;
  }
  if (tooLong && report) showTextTooLong(s);
  const int32_t count = lines.lineCount();
  if (count < maxLines && !lines.line(count + 1).empty()) lines.extendTo(count + 1);
  return !tooLong;
}

// The same steps as reflowLines, one line behind the reading: a line no
// longer than the width stays as it is; a longer one is broken and the
// words after the break go in front of the next line, which may then be
// too long in turn. Carried into an empty line they make a line of their
// own, and an empty line follows.
//
// reflowLines breaks one line off the carried words for each line that
// receives them. Those breaks depend only on the front of the words, so a
// line that is long enough is broken further as it comes in (breakAhead),
// and each later line then takes one of those lines instead of breaking it
// off itself: the same lines in the same places, without the line held
// whole.

void ReflowingWriter::appendCarried(std::string_view text) {
  const size_t at = carried_.size();
  carried_.append(text);
  const size_t last = text.find_last_not_of(' ');
  if (last != std::string_view::npos) lastWord_ = at + last;
}

// The carried words once their front moved far: what lies before it goes.
void ReflowingWriter::compact() {
  if (carriedFrom_ * 2 <= carried_.size() || carriedFrom_ == 0) return;
  carried_.erase(0, carriedFrom_);
  lastWord_ = lastWord_ != std::string::npos && lastWord_ >= carriedFrom_ ? lastWord_ - carriedFrom_ : std::string::npos;
  carriedFrom_ = 0;
}

// A line longer than the width, broken once; the rest is carried.
void ReflowingWriter::firstBreak() {
  const std::string_view text = std::string_view(carried_).substr(carriedFrom_);
  const LineBreak cut = breakAtWidth(text, static_cast<int>(width_), lines_.utf8Sequences);
  ++breaks_;
  put(text.substr(0, cut.keptLength));
  carriedFrom_ += cut.carriedFrom;
  fresh_ = false;
  carrying_ = true;
}

// A break is sure where a word of the carried text ends past the width:
// no line can then take the carried text whole, and no blanks dropped at
// its end reach that far.
void ReflowingWriter::breakAhead() {
  while (carrying_ && lastWord_ != std::string::npos && lastWord_ >= carriedFrom_ + width_) {
    const std::string_view text = std::string_view(carried_).substr(carriedFrom_);
    const LineBreak cut = breakAtWidth(text, static_cast<int>(width_), lines_.utf8Sequences);
    ++breaks_;
    ++owed_;
    put(text.substr(0, cut.keptLength));
    carriedFrom_ += cut.carriedFrom;
  }
  compact();
}

void ReflowingWriter::addPart(std::string_view text) {
  if (!inLine_) {
    inLine_ = true;
    if (carrying_) {
      receiving_ = true;
      line_.clear();
      lineWord_ = std::string::npos;
    } else {
      fresh_ = true;
      carried_.clear();
      carriedFrom_ = 0;
      lastWord_ = std::string::npos;
    }
  }
  if (fresh_) {
    appendCarried(text);
    if (carried_.size() - carriedFrom_ > width_) {
      firstBreak();
      breakAhead();
    }
    return;
  }
  if (receiving_) {
    const size_t at = line_.size();
    line_.append(text);
    const size_t last = text.find_last_not_of(' ');
    if (last != std::string_view::npos) lineWord_ = at + last;
    // Taken whole with the carried words, or after them, as long as its
    // words may still end within the width; once they cannot, the line
    // goes on behind the carried words.
    const size_t carried = carried_.size() - carriedFrom_;
    if (lineWord_ == std::string::npos || (owed_ == 0 && carried + 1 + lineWord_ + 1 <= width_)) return;
    receiving_ = false;
    trimAtEnd_ = true;
    appendCarried(" ");
    appendCarried(line_);
    line_.clear();
    if (owed_ > 0) --owed_;
    else breakCarried();
    breakAhead();
    return;
  }
  appendCarried(text);
  breakAhead();
}

void ReflowingWriter::endLine() {
  if (!inLine_) return;
  inLine_ = false;
  if (fresh_) {
    // No longer than the width after all.
    fresh_ = false;
    put(carried_);
    carried_.clear();
    lastWord_ = std::string::npos;
    return;
  }
  if (receiving_) {
    receiving_ = false;
    receive(line_);
    return;
  }
  // A line behind carried words brings no blanks from its end.
  if (trimAtEnd_) {
    trimAtEnd_ = false;
    carried_.resize(lastWord_ + 1);
  }
}

void ReflowingWriter::receive(std::string_view line) {
  const size_t end = line.find_last_not_of(' ');
  if (end != std::string_view::npos) {
    const std::string_view words = line.substr(0, end + 1);
    const size_t joined = carried_.size() - carriedFrom_ + 1 + words.size();
    if (owed_ == 0 && joined <= width_) {
      joined_.assign(carried_, carriedFrom_).append(1, ' ').append(words);
      put(joined_);
      carrying_ = false;
      return;
    }
    appendCarried(" ");
    appendCarried(words);
    if (owed_ > 0) --owed_;
    else breakCarried();
    breakAhead();
    return;
  }
  // Into an empty line: the blanks at the end go, and every piece that is
  // still too long is followed by the empty line that receives the rest.
  carried_.resize(lastWord_ == std::string::npos || lastWord_ < carriedFrom_ ? carriedFrom_ : lastWord_ + 1);
  for (;;) {
    ++inserted_;
    if (owed_ > 0) {
      --owed_;
      continue;
    }
    if (carried_.size() - carriedFrom_ <= width_) {
      put(std::string_view(carried_).substr(carriedFrom_));
      put({});
      carrying_ = false;
      return;
    }
    breakCarried();
  }
}

// Only the front of the carried words is looked at and taken away, so a
// line of any length is carried on in time proportional to it.
void ReflowingWriter::breakCarried() {
  const std::string_view text = std::string_view(carried_).substr(carriedFrom_);
  const LineBreak cut = breakAtWidth(text, static_cast<int>(width_), lines_.utf8Sequences);
  ++breaks_;
  put(text.substr(0, cut.keptLength));
  carriedFrom_ += cut.carriedFrom;
  compact();
}

void ReflowingWriter::finish() {
  endLine();
  if (carrying_) receive({});
}

void rewrapText(EditorState& s, Document& lines, int lm, int rm, int32_t i, bool hyphenate) {
  if (!s.config.rewrapOnMarginChange) return;
  const int w = rm - lm;
  if (w < 1) return;
  const WordSplit split = hyphenate ? wordSplitOf(s, lines) : WordSplit{};
  while (i <= lines.lineCount()) {
    // Go on to a line that has a non-empty line after it: a paragraph of one
    // line keeps the empty line behind it, and an empty line - also one
    // the range starts on - is never joined.
    bool pastEnd = false;
    while (lines.line(i).empty() || lines.line(i + 1).empty()) {
      if (++i > lines.lineCount()) {
        pastEnd = true;
        break;
      }
    }
    if (pastEnd) break;

    const LineView upper = lines.line(i), lower = lines.line(i + 1);
    // A word split before is whole again, without its hyphen.
    std::string joined = lines.softEnd(i)                         ? upper + lower
                         : joinsHyphenated(lines, i, upper, lower) ? std::string(upper.substr(0, upper.size() - 1)) + lower
                                                                   : upper + " " + lower;
    if (static_cast<int>(joined.size()) > w) {
      const LineBreak cut = breakAtWidth(joined, w, lines.utf8Sequences(), split);
      if (cut.carriedFrom < joined.size()) {
        // A break made here is a real line end.
        lines.setSoftEnd(i, false);
        lines.setLine(i, keptPart(joined, cut));
        lines.setSoftHyphen(i, cut.hyphen);
        lines.setLine(i + 1, joined.substr(cut.carriedFrom));
        ++i;
        continue;
      }
      // Only a trailing blank went past the width: nothing is left for the
      // next line, which goes as in a join.
      joined.resize(cut.keptLength);
    }
    // The joined line ends as the lower one did.
    lines.joinLines(i, joined);
  }
  const int32_t count = lines.lineCount();
  if (count < lines.maxLines() && !lines.line(count + 1).empty()) lines.extendTo(count + 1);
}

}  // namespace orv

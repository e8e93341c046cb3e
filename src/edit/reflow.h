// Re-breaking lines while a file is read. reflowLines works on lines already
// in the buffer and so builds every line it touches a second time; this
// writer stores each line once, already broken.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/text_buffer.h"

namespace orv {

// Writes lines from first on as reflowLines at this width, started at
// first, would leave them once the whole text is in, provided reflowLines
// would never run short of memory or lines on the way. The writer does not
// check that; its caller compares the finished text with growthBound and
// insertedLines and reads the file again without it when it does not fit.
class ReflowingWriter {
 public:
  ReflowingWriter(TextBuffer& lines, int width, int32_t first)
      : lines_(lines), width_(static_cast<size_t>(width)), next_(first) {}

  // The next line of the text.
  void add(std::string_view line) {
    // Most lines fit and come with no words carried: they go in as they are.
    if (!carrying_ && line.size() <= width_) put(line);
    else addCarrying(line);
  }
  // After the last line: words still carried go into the text's empty last
  // line, as reflowLines does. reflowLines then goes on from nextLine() with
  // the line count raised by insertedLines().
  void finish();

  int32_t nextLine() const { return next_; }
  int32_t insertedLines() const { return inserted_; }
  // At most this many characters more than in the lines given can be in
  // the text at any point while reflowLines re-breaks it (one per break).
  int64_t growthBound() const { return breaks_; }

 private:
  TextBuffer& lines_;
  size_t width_;
  int32_t next_;
  int32_t inserted_ = 0;
  int64_t breaks_ = 0;
  bool carrying_ = false;  // words go in front of the next line
  std::string carried_;    // they start at carriedFrom_
  size_t carriedFrom_ = 0;
  std::string joined_;     // a line made of carried words and the next line's

  void put(std::string_view text) { lines_.setLine(next_++, text); }
  void addCarrying(std::string_view line);
  void receive(std::string_view line);
  void breakCarried();
};

}  // namespace orv

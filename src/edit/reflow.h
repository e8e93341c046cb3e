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
    if (!carrying_ && line.size() <= width_) {
      put(line);
      return;
    }
    addPart(line);
    endLine();
  }
  // A line too long to be gathered first comes in parts, one after
  // another, and then endLine; its broken lines go in as soon as they are
  // sure, so the line is never held whole.
  void addPart(std::string_view text);
  void endLine();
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
  // The line coming in parts. A line begun without words carried is
  // gathered in carried_ until it is surely longer than the width (fresh_);
  // one that receives carried words is gathered in line_ until it is
  // surely too long to take them all (receiving_), and then goes on
  // behind them.
  bool inLine_ = false;
  bool fresh_ = false;
  bool receiving_ = false;
  bool trimAtEnd_ = false;  // the open line's blanks at its end are none of the text
  std::string line_;
  size_t lineWord_ = std::string::npos;  // its last character that is no blank
  // The last character of carried_ that is no blank (npos: none).
  size_t lastWord_ = std::string::npos;
  // Broken lines put in ahead of time: the next lines each take one of
  // them instead of breaking it off then.
  int64_t owed_ = 0;

  void put(std::string_view text) { lines_.setLine(next_++, text); }
  void receive(std::string_view line);
  void breakCarried();
  void appendCarried(std::string_view text);
  void firstBreak();
  void breakAhead();
  void compact();
};

}  // namespace orv

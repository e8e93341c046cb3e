// The document as numbered lines (1-based). Lines carry no terminator and no
// left-margin blanks. Capacity is fixed at start-up; storage grows with the
// text, and every line beyond what is stored reads as empty. Only this file
// knows how lines are kept.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orv {

class TextBuffer {
 public:
  // Bookkeeping charged per stored line on top of its characters.
  static constexpr int64_t kLineOverhead = 32;

  // Empties the buffer and fixes the capacity (maxLines + 20 elements).
  void reset(int32_t maxLines);

  int32_t maxLines() const { return maxLines_; }
  int32_t capacity() const { return maxLines_ + 20; }

  // Number of the last line of the document; callers keep it up to date as
  // the operations of the text buffer say (insertLine does not change it).
  int32_t lineCount = 1;

  // Line n; empty for any n beyond the stored text or outside 1..capacity.
  const std::string& line(int32_t n) const;
  // Stores s as line n (ignored outside 1..capacity).
  void setLine(int32_t n, std::string s);
  int32_t length(int32_t n) const { return static_cast<int32_t>(line(n).size()); }

  // Lines n..lineCount move one up (into n+1..lineCount+1); s goes to n.
  void insertLine(int32_t n, std::string s);
  // Removes count lines from n; later lines up to lineCount move down and
  // the freed elements at the end become empty.
  void deleteLines(int32_t n, int32_t count);

  // Line n cut to its first length characters, or without its first count
  // characters (empty when it has no more), in place.
  void keepFront(int32_t n, size_t length);
  void dropFront(int32_t n, size_t count);

  // Makes room for about lines stored lines at once, so that loading a big
  // file does not move the lines again and again; only a hint.
  void reserve(int32_t lines);

  // Number of the last line that is not empty (0 for none).
  int32_t lastTextLine() const { return static_cast<int32_t>(stored()); }

  // Bytes the text uses: characters plus a fixed cost per stored line.
  int64_t bytesUsed() const { return chars_ + kLineOverhead * static_cast<int64_t>(stored()); }

 private:
  // The stored lines (element 0 is line 1) with a gap of unused elements at
  // gap_, so that inserting and deleting near the last change - as re-breaking
  // a long text does, line after line - moves only the lines in between.
  std::vector<std::string> store_;
  size_t gap_ = 0;
  size_t gapLen_ = 0;
  int32_t maxLines_ = 0;
  int64_t chars_ = 0;

  size_t stored() const { return store_.size() - gapLen_; }
  std::string& at(size_t k) { return store_[k < gap_ ? k : k + gapLen_]; }
  const std::string& at(size_t k) const { return store_[k < gap_ ? k : k + gapLen_]; }
  void moveGap(size_t to);
  void insertAt(size_t k);   // an empty element at k
  void eraseAt(size_t k, size_t count);
  void growTo(size_t n);     // empty elements appended up to n
  void trimTail();
};

}  // namespace orv

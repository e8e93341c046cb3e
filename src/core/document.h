// The document: its lines, where the text ends (lineCount), the block and
// the ten line markers, whether it was changed since the file, and the
// memory it may take. Nothing else changes the text: every change goes
// through one of the edits below, which keeps the count and the block in
// step with the lines and tells each listener what changed.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/char_set.h"
#include "core/text_buffer.h"

namespace orv {

// One change of the text: from line first on, removed lines gave way to
// inserted lines (both 0 for none). A change that adds lines adds them in
// front of the lines it replaces; one that takes lines away takes those
// behind the ones it keeps.
struct Change {
  int32_t first = 1;
  int32_t removed = 0;
  int32_t inserted = 0;
  // The lines added go into a block that begins on first instead of
  // pushing it down (an empty line put in at the block's top).
  bool intoBlock = false;
  bool operator==(const Change&) const = default;
};

// What a change did to the soft line ends, for undo: lines at..at+removed-1
// had soft ends at the offsets in before, the lines at..at+inserted-1 that
// took their place have them at the offsets in after.
// The same record serves the soft hyphens (hyphens set).
struct EndSplice {
  int32_t at = 1;
  int32_t removed = 0, inserted = 0;
  std::vector<int32_t> before, after;
  bool hyphens = false;
  size_t bytes() const { return sizeof(EndSplice) + (before.capacity() + after.capacity()) * sizeof(int32_t); }
};

// Told of every change once it is made.
class ChangeListener {
 public:
  virtual void changed(const Change& c) = 0;

 protected:
  ~ChangeListener() = default;
};

// The lines changed since they were last taken: what a repaint has to
// draw again. A change that moves lines leaves everything from its first
// line on dirty.
class DirtyLines : public ChangeListener {
 public:
  static constexpr int32_t kToEnd = INT32_MAX;
  struct Range {
    int32_t first, last;  // last may be kToEnd
  };
  void changed(const Change& c) override;
  bool empty() const { return ranges_.empty(); }
  bool contains(int32_t n) const;
  const std::vector<Range>& ranges() const { return ranges_; }
  std::vector<Range> take();

 private:
  std::vector<Range> ranges_;  // sorted, apart from one another
  void add(Range r);
};

class Document {
 public:
  // The part of the free memory kept back for what the editor needs
  // besides the text: commands that bring in text in bulk leave it free.
  static constexpr int64_t kReserve = 15000;
  enum class Keep { nothing, reserve };

  // A document without a budget of its own (a working copy for tests), or
  // one kept to a budget that is read anew at every check.
  Document();
  explicit Document(const int64_t& budget);
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // --- Reading
  LineView line(int32_t n) const { return buf_.line(n); }
  std::string lineCopy(int32_t n) const { return buf_.lineCopy(n); }
  int32_t length(int32_t n) const { return buf_.length(n); }
  // The number of the text's last line; lines beyond it read as empty.
  int32_t lineCount() const { return count_; }
  int32_t maxLines() const { return buf_.maxLines(); }
  int32_t capacity() const { return buf_.capacity(); }
  int32_t lastTextLine() const { return buf_.lastTextLine(); }
  int64_t bytesUsed() const { return buf_.bytesUsed(); }
  int64_t lineBytes() const { return buf_.lineBytes(); }
  int64_t bytesAtMost() const { return buf_.bytesAtMost(count_); }
  bool utf8Sequences() const { return buf_.utf8Sequences; }
  void setUtf8Sequences(bool on) { buf_.utf8Sequences = on; }
  const TextBuffer& store() const { return buf_; }
  // What the bytes of the lines stand for (CP437, or a UTF-8 text's own
  // code page); a load sets it, typing and pasting take codes from it.
  CharSet& charset() { return charset_; }
  const CharSet& charset() const { return charset_; }
  // The first occurrence of term from index from of line n on, up to the
  // text's last line (line 0 for none).
  TextBuffer::Place find(int32_t n, size_t from, std::string_view term) const {
    return buf_.find(n, from, term, count_);
  }

  // --- The memory budget, the one rule every growth of the text asks.
  // Whether a text of lines lines taking bytes bytes fits: no more lines
  // than maxLines and, with Keep::reserve, kReserve left free.
  bool fits(int64_t lines, int64_t bytes, Keep keep = Keep::nothing) const;
  // Whether the text can grow by lines lines and bytes characters (each
  // new line charged its overhead). A change that adds nothing always
  // fits unless the reserve is asked for.
  bool roomFor(int64_t lines, int64_t bytes = 0, Keep keep = Keep::nothing) const;
  // What is left of the budget now (less the reserve with Keep::reserve);
  // a growth asks roomFor, which also counts the records the lines up to
  // lineCount would take once stored.
  int64_t freeBytes(Keep keep = Keep::nothing) const;
  int64_t budget() const { return budget_ ? *budget_ : INT64_MAX / 4; }

  // --- The edits. Each reports one Change (lines beyond the capacity
  // are ignored, as the store ignores them).
  // An empty text of one line with room for maxLines; block and markers go.
  void reset(int32_t maxLines);
  void setLine(int32_t n, std::string_view s);
  // s goes in at n; the lines from n on move down and the text grows by one.
  void insertLine(int32_t n, std::string_view s, bool intoBlock = false);
  // softEnds: the offsets among lines of those that end softly (a copied
  // block keeps its lines' ends).
  void insertLines(int32_t n, LineList lines, bool intoBlock = false, std::vector<int32_t> softEnds = {});
  // Lines first..first+removed-1 give way to lines (what a re-break or a
  // paste leaves); intoBlock as for insertLine.
  void replaceLines(int32_t first, int32_t removed, const LineList& lines, bool intoBlock = false);
  // Removes count lines from n; the text shrinks by those it had, to one
  // line at least (reported as an empty line put in where it had none).
  void deleteLines(int32_t n, int32_t count);
  // Enter: line n ends before index at; the rest goes on a new line n + 1,
  // which takes over n's end, and n gets a real one.
  void splitLine(int32_t n, size_t at);
  // Line n becomes joined and line n + 1 goes; the joined line ends as
  // n + 1 did.
  void joinLines(int32_t n, std::string_view joined);
  // Line n cut to its first length characters, or without its first count.
  void keepFront(int32_t n, size_t length);
  void dropFront(int32_t n, size_t count);
  // The text reaches at least to line n (at most maxLines): the cursor
  // moved below its end, or words were carried there.
  void extendTo(int32_t n);
  // The text ends with line n: the lines behind it go.
  void endAt(int32_t n);
  // The whole text becomes a copy of from's; block and markers keep their
  // numbers as far as the text reaches.
  void assign(const Document& from);

  // --- Soft line ends. A line too long to show as one, read from a file,
  // is shown as several lines; all but the last end softly: no line end
  // is written after them, so the file keeps the one line it had. A line
  // end the user makes is real. Each edit above moves the ends with the
  // lines; a line removed takes its end with it, one put in ends really.
  bool softEnd(int32_t n) const {
    const size_t i = softRunFrom(n);
    return i < soft_.size() && soft_[i].first <= n;
  }
  bool anySoftEnds() const { return !soft_.empty(); }
  // The lines with a soft end, in order (one by one: a long line makes a
  // few hundred thousand).
  std::vector<int32_t> softEnds() const { return softEndsIn(1, capacity()); }
  // Those of them among lines first..last.
  std::vector<int32_t> softEndsIn(int32_t first, int32_t last) const;
  // The ends of lines first..first+count-1: soft at the offsets given,
  // real elsewhere (reported as a change of those lines when one differs).
  void setSoftEnds(int32_t first, int32_t count, std::vector<int32_t> offsets);
  void setSoftEnd(int32_t n, bool soft) {
    if (softEnd(n) != soft) setSoftEnds(n, 1, soft ? std::vector<int32_t>{0} : std::vector<int32_t>{});
  }
  // Loading: line n, just stored, ends softly (lines come in order), or
  // the ends from line n on go with the lines read once more.
  void loadSoftEnd(int32_t n) {
    if (!soft_.empty() && soft_.back().last >= n) return;
    if (!soft_.empty() && soft_.back().last + 1 == n) soft_.back().last = n;
    else soft_.push_back({n, n});
  }
  void dropSoftEndsFrom(int32_t n);

  // --- Soft hyphens. A hyphen the word wrap put at the end of a line to
  // split a word there is the editor's: a re-wrap that brings the word
  // together again takes it out. A line keeps its mark while its last
  // character is a hyphen; the edits move the marks with the lines as they
  // move the soft ends, a line put in has none, and undo takes them back.
  // The file formats know no such hyphen: it is saved as a plain one.
  bool softHyphen(int32_t n) const { return std::binary_search(hyph_.begin(), hyph_.end(), n); }
  const std::vector<int32_t>& softHyphens() const { return hyph_; }
  // Lines first..first+count-1: soft hyphens at the offsets given (on lines
  // that end with a hyphen), none elsewhere.
  void setSoftHyphens(int32_t first, int32_t count, std::vector<int32_t> offsets);
  void setSoftHyphen(int32_t n, bool on) {
    if (softHyphen(n) != on) setSoftHyphens(n, 1, on ? std::vector<int32_t>{0} : std::vector<int32_t>{});
  }

  // Loading: the lines go straight into the store with no report per
  // line, as fast as a big file needs; finishLoad then says where the text
  // ends and reports the lines from first on as one Change.
  TextBuffer& loadStore() { return buf_; }
  void finishLoad(int32_t first, int32_t lineCount);
  // Room for about lines lines and bytes characters coming in, and the
  // store's room given back (bytes 0) once a load is done.
  void reserve(int32_t lines) { buf_.reserve(lines); }
  void reserveText(int64_t bytes) { buf_.reserveText(bytes); }

  // --- Undo. While a journal is set, every change is appended to it, and
  // what a change did to the soft line ends to the second one.
  void setJournal(std::vector<Splice>* journal, std::vector<EndSplice>* ends = nullptr) {
    buf_.setJournal(journal);
    endJournal_ = ends;
  }
  std::vector<Splice>* journal() const { return buf_.journal(); }
  // What a step keeps of the document besides its lines.
  struct Shape {
    int32_t lineCount = 1;
    int32_t blockStart = 0, blockEnd = 0;
    bool operator==(const Shape&) const = default;
  };
  Shape shape() const { return {count_, blockStart_, blockEnd_}; }
  // A step's splices taken back (newest first) or put in force again
  // (oldest first), not journalled; then the document has shape to.
  void undoSplices(std::vector<Splice>& splices, const Shape& to) { undoSplices(splices, noEnds_, to); }
  void redoSplices(std::vector<Splice>& splices, const Shape& to) { redoSplices(splices, noEnds_, to); }
  void undoSplices(std::vector<Splice>& splices, const std::vector<EndSplice>& ends, const Shape& to);
  void redoSplices(std::vector<Splice>& splices, const std::vector<EndSplice>& ends, const Shape& to);

  // --- The block: lines blockStart..blockEnd; blockEnd 0 while only the
  // begin is set, both 0 for none.
  int32_t blockStart() const { return blockStart_; }
  int32_t blockEnd() const { return blockEnd_; }
  bool inBlock(int32_t n) const { return blockStart_ <= n && n <= blockEnd_; }
  void setBlock(int32_t start, int32_t end);
  void clearBlock() { setBlock(0, 0); }

  // --- The line markers 0..9 (0: not set); they stay on their numbers.
  int32_t marker(int d) const { return markers_[static_cast<size_t>(d)]; }
  void setMarker(int d, int32_t n) { markers_[static_cast<size_t>(d)] = n; }
  void clearMarkers() { markers_.fill(0); }

  // --- Changed since the file was read or written.
  bool modified() const { return modified_; }
  void setModified(bool on = true) { modified_ = on; }

  // --- Listeners, told of every change after the block has followed it.
  // A listener must outlive its registration.
  void addListener(ChangeListener* l);
  void removeListener(ChangeListener* l);
  // The lines changed since the last call.
  std::vector<DirtyLines::Range> takeDirty() { return dirty_.take(); }
  const DirtyLines& dirty() const { return dirty_; }

 private:
  TextBuffer buf_;
  CharSet charset_;
  int32_t count_ = 1;
  int32_t blockStart_ = 0, blockEnd_ = 0;
  std::array<int32_t, 10> markers_{};
  bool modified_ = false;
  const int64_t* budget_ = nullptr;
  DirtyLines dirty_;
  std::vector<ChangeListener*> listeners_;
  // The lines with a soft end as runs of lines one after another, in
  // order, neither overlapping nor touching: a long line broken into a
  // few hundred thousand is one run.
  struct SoftRun {
    int32_t first, last;
  };
  std::vector<SoftRun> soft_;
  // The first run that ends at line n or after it.
  size_t softRunFrom(int32_t n) const {
    return static_cast<size_t>(
        std::partition_point(soft_.begin(), soft_.end(), [n](const SoftRun& r) { return r.last < n; }) -
        soft_.begin());
  }
  std::vector<int32_t> hyph_;  // lines that end with a soft hyphen, sorted
  std::vector<EndSplice>* endJournal_ = nullptr;
  static const std::vector<EndSplice> noEnds_;

  // Lines at..at+removed-1 gave way to inserted lines, soft at the offsets
  // in after: the ends follow, and the journal learns what changed. True
  // when an end changed or moved.
  bool spliceEnds(int32_t at, int32_t removed, int32_t inserted, std::vector<int32_t> after = {});
  // The same for the soft hyphens.
  bool spliceHyphenMarks(int32_t at, int32_t removed, int32_t inserted, std::vector<int32_t> after);
  void spliceHyphens(int32_t at, int32_t removed, int32_t inserted, std::vector<int32_t> after = {}) {
    if (!hyph_.empty() || !after.empty()) spliceHyphenMarks(at, removed, inserted, std::move(after));
  }
  // A line whose text no longer ends with a hyphen loses its mark.
  void checkHyphen(int32_t n);
  void applyEnds(const EndSplice& e, bool undo);
  // After undo or redo: the lines whose ends may have changed, told to the
  // listeners again now that the ends are right.
  void reportEnds(int32_t lo, int32_t hi);

  void report(const Change& c);
  void shrinkBy(int32_t n, int32_t within);
  void moveBlock(const Change& c);
  void keepBlockInText();
  void applySplice(Splice& sp, bool undo);
};

}  // namespace orv

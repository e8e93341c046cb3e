#include "core/document.h"
#include "core/journal.h"

#include <gtest/gtest.h>

#include <functional>

#include <random>
#include <string>
#include <vector>

namespace orv {

void PrintTo(const Change& c, std::ostream* o) {
  *o << "{" << c.first << ", " << c.removed << ", " << c.inserted << (c.intoBlock ? ", into" : "") << "}";
}

namespace {

using Lines = std::vector<std::string>;

struct Recorder : ChangeListener {
  std::vector<Change> seen;
  void changed(const Change& c) override { seen.push_back(c); }
};

void fill(Document& d, const Lines& lines, int32_t maxLines = 50) {
  d.reset(maxLines);
  for (size_t i = 0; i < lines.size(); ++i) d.setLine(static_cast<int32_t>(i + 1), lines[i]);
  d.extendTo(static_cast<int32_t>(lines.size()));
}

Lines contents(const Document& d) {
  Lines v;
  for (int32_t n = 1; n <= d.lineCount(); ++n) v.push_back(d.line(n));
  return v;
}

LineList list(const Lines& lines) {
  LineList l;
  for (const std::string& s : lines) l.add(s);
  return l;
}

// Each edit changes the lines and the count together and says so once.
TEST(Document, EachEditReportsItsChangeAndKeepsTheCount) {
  struct Case {
    const char* name;
    void (*edit)(Document&);
    Lines after;
    Change change;
  } cases[] = {
      {"setLine", [](Document& d) { d.setLine(2, "B"); }, {"a", "B", "c"}, {2, 1, 1}},
      {"insertLine", [](Document& d) { d.insertLine(2, "x"); }, {"a", "x", "b", "c"}, {2, 0, 1}},
      {"insertLine into a block", [](Document& d) { d.insertLine(1, "", true); }, {"", "a", "b", "c"}, {1, 0, 1, true}},
      {"insertLines", [](Document& d) { d.insertLines(3, list({"x", "y"})); }, {"a", "b", "x", "y", "c"}, {3, 0, 2}},
      {"deleteLines", [](Document& d) { d.deleteLines(1, 2); }, {"c"}, {1, 2, 0}},
      {"deleteLines past the end", [](Document& d) { d.deleteLines(2, 9); }, {"a"}, {2, 2, 0}},

      {"splitLine", [](Document& d) { d.splitLine(2, 0); }, {"a", "", "b", "c"}, {2, 1, 2}},
      {"splitLine of the last line", [](Document& d) { d.splitLine(3, 1); }, {"a", "b", "c", ""}, {3, 1, 2}},
      {"joinLines", [](Document& d) { d.joinLines(1, "a b"); }, {"a b", "c"}, {1, 2, 1}},
      {"replaceLines growing", [](Document& d) { d.replaceLines(2, 1, list({"1", "2", "3"})); },
       {"a", "1", "2", "3", "c"}, {2, 1, 3}},
      {"replaceLines shrinking", [](Document& d) { d.replaceLines(1, 3, list({"z"})); }, {"z"}, {1, 3, 1}},
      {"extendTo", [](Document& d) { d.extendTo(5); }, {"a", "b", "c", "", ""}, {4, 0, 2}},
      {"endAt", [](Document& d) { d.endAt(1); }, {"a"}, {2, 2, 0}},
      {"keepFront", [](Document& d) { d.keepFront(3, 0); }, {"a", "b", ""}, {3, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document d;
    fill(d, {"a", "b", "c"});
    Recorder r;
    d.addListener(&r);
    c.edit(d);
    EXPECT_EQ(contents(d), c.after);
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.seen[0], c.change);
    // No text is left behind the last line.
    EXPECT_LE(d.lastTextLine(), d.lineCount());
  }
}

// A text keeps one line: removing all of them reports the empty line that
// stays, so that the changes add up to the count.
TEST(Document, RemovingEveryLineLeavesOneEmptyLine) {
  Document d;
  fill(d, {"a", "b", "c"});
  d.setBlock(1, 0);
  Recorder r;
  d.addListener(&r);
  d.deleteLines(1, 3);
  EXPECT_EQ(contents(d), (Lines{""}));
  ASSERT_EQ(r.seen.size(), 2u);
  EXPECT_EQ(r.seen[0], (Change{1, 3, 0}));
  EXPECT_EQ(r.seen[1], (Change{1, 0, 1, true}));
  EXPECT_EQ(d.blockStart(), 1);  // an open begin stays on the line that stays
}

TEST(Document, TheCountStaysWithinMaxLines) {
  Document d;
  fill(d, {"a", "b", "c"}, 3);
  d.extendTo(9);
  EXPECT_EQ(d.lineCount(), 3);
  d.setBlock(1, 3);
  d.insertLines(1, list({"x", "y"}));
  EXPECT_EQ(d.lineCount(), 3);
  EXPECT_LE(d.blockEnd(), 3);
}

// The block follows the lines it holds, by the rules the editing commands
// have always had: new lines stand apart from a block that starts where
// they go in, unless they go into it; an open begin stays open.
TEST(Document, TheBlockFollowsItsLines) {
  struct Case {
    int32_t start, end;
    void (*edit)(Document&);
    int32_t newStart, newEnd;
  } cases[] = {
      {3, 5, [](Document& d) { d.insertLine(3, ""); }, 4, 6},
      {3, 5, [](Document& d) { d.insertLine(3, "", true); }, 3, 6},
      {3, 5, [](Document& d) { d.insertLine(6, ""); }, 3, 5},
      {3, 5, [](Document& d) { d.insertLine(5, "", true); }, 3, 6},
      {3, 0, [](Document& d) { d.insertLine(3, "", true); }, 3, 0},
      {3, 0, [](Document& d) { d.insertLine(2, ""); }, 4, 0},
      {3, 3, [](Document& d) { d.splitLine(3, 1); }, 4, 4},  // Enter on the block's line: it moves down
      {2, 3, [](Document& d) { d.splitLine(3, 1); }, 2, 4},
      {3, 3, [](Document& d) { d.replaceLines(3, 1, list({"p", "q"}), true); }, 3, 4},  // a paste into it
      {3, 5, [](Document& d) { d.deleteLines(3, 1); }, 3, 4},
      {3, 5, [](Document& d) { d.deleteLines(1, 2); }, 1, 3},
      {3, 5, [](Document& d) { d.deleteLines(2, 3); }, 2, 2},
      {3, 5, [](Document& d) { d.deleteLines(3, 3); }, 0, 0},
      {3, 3, [](Document& d) { d.joinLines(2, "b c"); }, 0, 0},  // the block was the line joined up
      {2, 2, [](Document& d) { d.joinLines(2, "b c"); }, 2, 2},
      {5, 0, [](Document& d) { d.deleteLines(3, 4); }, 3, 0},
      {6, 7, [](Document& d) { d.endAt(6); }, 6, 6},
      {7, 0, [](Document& d) { d.endAt(6); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end) + " to " + std::to_string(c.newStart) +
                 ".." + std::to_string(c.newEnd));
    Document d;
    fill(d, {"a", "b", "c", "d", "e", "f", "g"});
    d.setBlock(c.start, c.end);
    ASSERT_EQ(d.blockStart(), c.start);
    c.edit(d);
    EXPECT_EQ(d.blockStart(), c.newStart);
    EXPECT_EQ(d.blockEnd(), c.newEnd);
  }
}

// Removing k lines at once moves the block as removing one line k times.
TEST(Document, RemovingManyLinesMovesTheBlockAsOneByOne) {
  std::mt19937 rnd(7);
  for (int round = 0; round < 3000; ++round) {
    const int32_t count = 1 + static_cast<int32_t>(rnd() % 12);
    Lines lines;
    for (int32_t i = 0; i < count; ++i) lines.push_back(std::string(1, static_cast<char>('a' + i)));
    const int32_t start = static_cast<int32_t>(rnd() % static_cast<uint32_t>(count + 1));
    const int32_t end = start == 0 || rnd() % 4 == 0 ? 0 : start + static_cast<int32_t>(rnd() % static_cast<uint32_t>(count - start + 1));
    const int32_t at = 1 + static_cast<int32_t>(rnd() % static_cast<uint32_t>(count));
    const int32_t k = 1 + static_cast<int32_t>(rnd() % static_cast<uint32_t>(count - at + 1));
    Document once, steps;
    fill(once, lines);
    fill(steps, lines);
    once.setBlock(start, end);
    steps.setBlock(start, end);
    once.deleteLines(at, k);
    for (int32_t i = 0; i < k; ++i) steps.deleteLines(at, 1);
    ASSERT_EQ(once.blockStart(), steps.blockStart()) << start << ".." << end << " less " << k << " at " << at;
    ASSERT_EQ(once.blockEnd(), steps.blockEnd()) << start << ".." << end << " less " << k << " at " << at;
  }
}

TEST(Document, MarksOutsideTheTextAreNoBlock) {
  Document d;
  fill(d, {"a", "b", "c"});
  for (auto [start, end] : {std::pair{3, 2}, std::pair{0, 2}, std::pair{2, 4}, std::pair{4, 0}, std::pair{-1, 0}}) {
    d.setBlock(start, end);
    EXPECT_EQ(d.blockStart(), 0) << start << ".." << end;
    EXPECT_EQ(d.blockEnd(), 0) << start << ".." << end;
  }
}

// The budget's one rule: lines within maxLines, bytes within the budget,
// the reserve kept where asked; taking away always fits without it.
TEST(Document, RoomForGrowth) {
  int64_t budget = 0;
  Document d(budget);
  fill(d, {"abc", "de"}, 4);
  const int64_t used = d.bytesAtMost();
  struct Case {
    int64_t budget, lines, bytes;
    Document::Keep keep;
    bool fits;
  } cases[] = {
      {used + 10, 0, 10, Document::Keep::nothing, true},
      {used + 10, 0, 11, Document::Keep::nothing, false},
      {used + 18, 1, 10, Document::Keep::nothing, true},  // a line costs its overhead
      {used + 17, 1, 10, Document::Keep::nothing, false},
      {used + 1000, 3, 0, Document::Keep::nothing, false},  // past maxLines
      {used + 1000, 2, 0, Document::Keep::nothing, true},
      {0, 0, -3, Document::Keep::nothing, true},
      {used + Document::kReserve, 0, 0, Document::Keep::reserve, true},
      {used + Document::kReserve - 1, 0, 0, Document::Keep::reserve, false},
      {used + Document::kReserve - 1, 0, -1, Document::Keep::reserve, true},
  };
  for (const Case& c : cases) {
    budget = c.budget;
    EXPECT_EQ(d.roomFor(c.lines, c.bytes, c.keep), c.fits)
        << "budget " << c.budget << ", " << c.lines << " lines, " << c.bytes << " bytes";
  }
  budget = d.bytesUsed() + 100;
  EXPECT_EQ(d.freeBytes(), 100);
  EXPECT_EQ(d.freeBytes(Document::Keep::reserve), 100 - Document::kReserve);
}

TEST(Document, DirtyLinesGatherWhatChanged) {
  Document d;
  fill(d, Lines(30, "x"));
  d.takeDirty();
  d.setLine(5, "a");
  d.setLine(6, "b");
  d.setLine(9, "c");
  d.setLine(5, "d");
  auto ranges = d.takeDirty();
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0].first, 5);
  EXPECT_EQ(ranges[0].last, 6);
  EXPECT_EQ(ranges[1].first, 9);
  EXPECT_EQ(ranges[1].last, 9);
  EXPECT_TRUE(d.takeDirty().empty());
  // Lines that move leave everything behind them dirty.
  d.setLine(2, "e");
  d.insertLine(20, "f");
  d.setLine(25, "g");
  ranges = d.takeDirty();
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[1].first, 20);
  EXPECT_EQ(ranges[1].last, DirtyLines::kToEnd);
  // Many apart become one that covers them.
  for (int32_t n = 1; n <= 30; n += 2) d.setLine(n, "h");
  for (int32_t n = 1; n <= 30; n += 2) d.setLine(n, "i");
  ranges = d.takeDirty();
  EXPECT_LE(ranges.size(), 64u);
  for (int32_t n = 1; n <= 29; n += 2) {
    bool in = false;
    for (const auto& r : ranges) in = in || (r.first <= n && n <= r.last);
    EXPECT_TRUE(in) << n;
  }
}

// Undo and redo bring back the lines, the count and the block of each end
// of a step, and journal nothing themselves.
TEST(Document, UndoAndRedoRestoreLinesCountAndBlock) {
  Document d;
  fill(d, {"a", "b", "c", "d"});
  d.setBlock(2, 3);
  std::vector<Splice> journal;
  d.setJournal(&journal);
  const Document::Shape before = d.shape();
  d.deleteLines(1, 1);
  d.splitLine(2, 0);
  d.extendTo(6);
  const Document::Shape after = d.shape();
  const Lines changed = contents(d);
  d.setJournal(nullptr);
  std::vector<Splice> steps = std::move(journal);
  d.setJournal(&journal);
  d.undoSplices(steps, before);
  EXPECT_EQ(contents(d), (Lines{"a", "b", "c", "d"}));
  EXPECT_TRUE(d.shape() == before);
  d.redoSplices(steps, after);
  EXPECT_EQ(contents(d), changed);
  EXPECT_TRUE(d.shape() == after);
  EXPECT_TRUE(journal.empty());
}

// What the journal writes of each change: the lines put in, with their ends.
struct EditRecorder : ChangeListener {
  explicit EditRecorder(const Document& d) : doc(d) {}
  void changed(const Change& c) override {
    JournalEdit e{c.first, c.removed, doc.lineCount(), {}, {}};
    for (int32_t k = 0; k < c.inserted; ++k) {
      e.lines.push_back(doc.lineCopy(c.first + k));
      if (doc.softEnd(c.first + k)) e.softEnds.push_back(k);
    }
    edits.push_back(std::move(e));
  }
  const Document& doc;
  std::vector<JournalEdit> edits;
};

using Soft = std::vector<int32_t>;
struct SoftCase {
  const char* what;
  std::function<void(Document&)> edit;
  Soft soft;
};

// Each edit on the text with soft ends at start gives soft; undo gives
// back the text and ends of before, redo those of after, and what the
// edits tell the journal makes a replica alike both times.
void checkSoftEdits(const Lines& text, const Soft& start, const std::vector<SoftCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Document d, replica;
    for (Document* x : {&d, &replica}) {
      fill(*x, text);
      for (int32_t n : start) x->setSoftEnd(n, true);
    }
    ASSERT_EQ(d.softEnds(), start);
    EditRecorder told(d);
    d.addListener(&told);
    std::vector<Splice> journal;
    std::vector<EndSplice> ends;
    d.setJournal(&journal, &ends);
    const Document::Shape before = d.shape();
    c.edit(d);
    EXPECT_EQ(d.softEnds(), c.soft);
    const Document::Shape after = d.shape();
    const Lines changed = contents(d);
    d.setJournal(nullptr);
    d.undoSplices(journal, ends, before);
    EXPECT_EQ(contents(d), text);
    EXPECT_EQ(d.softEnds(), start);
    applyJournalEdits(replica, told.edits);
    EXPECT_EQ(contents(replica), contents(d));
    EXPECT_EQ(replica.softEnds(), d.softEnds());
    told.edits.clear();
    d.redoSplices(journal, ends, after);
    EXPECT_EQ(contents(d), changed);
    EXPECT_EQ(d.softEnds(), c.soft);
    applyJournalEdits(replica, told.edits);
    EXPECT_EQ(contents(replica), contents(d));
    EXPECT_EQ(replica.softEnds(), d.softEnds());
    d.removeListener(&told);
  }
}

// Soft line ends follow each edit. The text: a line "aaa bbb ccc" shown
// in three pieces (ends 2 and 3 soft), between two lines of their own.
TEST(Document, SoftLineEndsFollowTheEditsAndComeBackWithUndo) {
  checkSoftEdits(
      {"vorher", "aaa ", "bbb ", "ccc", "nachher"}, {2, 3},
      {
          {"a line set anew keeps its end", [](Document& d) { d.setLine(3, "BBB "); }, {2, 3}},
          {"a line put in above moves them", [](Document& d) { d.insertLine(1, "neu"); }, {3, 4}},
          {"Enter in a piece: a real end, then the piece's", [](Document& d) { d.splitLine(3, 2); }, {2, 4}},
          {"Enter in the last piece", [](Document& d) { d.splitLine(4, 1); }, {2, 3}},
          {"a join keeps the lower line's end", [](Document& d) { d.joinLines(2, "aaa bbb "); }, {2}},
          {"the last piece joined", [](Document& d) { d.joinLines(3, "bbb ccc"); }, {2}},
          {"a middle piece deleted", [](Document& d) { d.deleteLines(3, 1); }, {2}},
          {"the last piece deleted: the one before ends really", [](Document& d) { d.deleteLines(4, 1); }, {2}},
          {"the whole line deleted", [](Document& d) { d.deleteLines(2, 3); }, {}},
          {"lines replaced: the last new one ends as the last old one",
           [](Document& d) { d.replaceLines(3, 1, list({"bb", "b x", "y "})); }, {2, 5}},
          {"lines put in with their ends", [](Document& d) { d.insertLines(1, list({"p", "q"}), false, {0}); },
           {1, 4, 5}},
          {"the text ends in a piece", [](Document& d) { d.endAt(3); }, {2}},
          {"an end made real", [](Document& d) { d.setSoftEnd(2, false); }, {3}},
      });
}

// The ends are kept as runs of lines: two long lines, in four pieces (ends
// 2..4 soft) and three (7 and 8), with two lines of their own between.
// Edits inside a run split it, edits between runs make them touch.
TEST(Document, SoftLineEndRunsSplitAndJoin) {
  checkSoftEdits(
      {"a", "b ", "c ", "d ", "e", "f", "g ", "h ", "i", "j"}, {2, 3, 4, 7, 8},
      {
          {"Enter in a run's middle piece splits it", [](Document& d) { d.splitLine(3, 1); }, {2, 4, 5, 8, 9}},
          {"a line put in amid a run", [](Document& d) { d.insertLine(3, "neu"); }, {2, 4, 5, 8, 9}},
          {"lines put in amid a run, soft themselves, keep it whole",
           [](Document& d) { d.insertLines(3, list({"x ", "y "}), false, {0, 1}); }, {2, 3, 4, 5, 6, 9, 10}},
          {"a piece deleted out of a run", [](Document& d) { d.deleteLines(3, 1); }, {2, 3, 6, 7}},
          {"the lines between deleted: the run before ends really",
           [](Document& d) { d.deleteLines(5, 2); }, {2, 3, 5, 6}},
          {"the lines between made soft join the runs",
           [](Document& d) { d.setSoftEnds(5, 2, {0, 1}); }, {2, 3, 4, 5, 6, 7, 8}},
          {"one end made real in a run's middle", [](Document& d) { d.setSoftEnd(3, false); }, {2, 4, 7, 8}},
          {"a run's first and last end made real", [](Document& d) { d.setSoftEnds(2, 3, {1}); }, {3, 7, 8}},
          {"the text ends inside the second run", [](Document& d) { d.endAt(8); }, {2, 3, 4, 7}},
          {"lines across both runs replaced", [](Document& d) { d.replaceLines(3, 6, list({"k ", "l"})); }, {2, 4}},
      });
}

}  // namespace
}  // namespace orv

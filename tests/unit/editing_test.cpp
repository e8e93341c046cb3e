/*
 * Tests the editing operations on one editor state: typing, wrapping, joining and splitting lines,
 * Tab, deleting, reflowing, block marks, and refusal when lines or memory run out. A test sets the
 * margins, then the text, then the cursor, runs an operation and compares text, cursor and flags.
 * The character at offset n of a line stands in column left margin + 2 + n. The screen may lag
 * behind until the changes are painted. A refusal beeps and shows a box that waits for a key, so
 * such tests queue a Return first and count the beeps.
 */
#include "edit/editing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "accessories/ascii_table.h"
#include "core/display.h"
#include "editor_fixture.h"
#include "textops/block_marking.h"
#include "textops/format.h"

namespace orv {
namespace {

using testing_editor::EditorTest;
using testing_editor::Lines;
using Op = std::function<void(EditorState&)>;

// Types one character the way the main loop does.
void typeChar(EditorState& s, char c) { typeCharacter(s, std::string(1, c)); }

// Goes key by key, because a wrap may move the cursor to another line before the next character
// arrives; typing "es and" behind fox relies on this.
void typeText(EditorState& s, const std::string& text) {
  for (char c : text) typeChar(s, c);
}

// The characters of a text without its blanks: what no wrap may lose.
std::string characters(const Lines& lines) {
  std::string all;
  for (const std::string& l : lines)
    for (char c : l)
      if (c != ' ') all += c;
  return all;
}

class EditTest : public EditorTest<> {
 protected:
  void SetUp() override {
    plentyOfMemory();
    s.text.reset(100);
    s.configRead = true;
    margins(0, 60);
    statusRows(true);
    plainRuler();
    // Tab stops stand in columns 9, 17, 25 and so on up to 73; rulerLine counts from 0, hence p -
    // 1. The Tab tests take their expected columns from here.
    for (int p = 9; p <= 80; p += 8) s.layout.rulerLine[static_cast<size_t>(p - 1)] = '\x12';
    mainScreenColours(7);
    s.colours.colorBlockFg = 0;
    s.colours.colorBlockBg = 3;
    s.colours.colorMessageFg = 15;
    s.colours.colorMessageBg = 4;
    s.config.bellDistance = -1;
    s.config.bellFrequency = 880;
    s.config.rewrapOnMarginChange = true;
    s.insertMode = true;
  }

  // Text-area part of a screen row (columns lm + 2 .. rm + 1) as the repaint
  // before the next key wait leaves it.
  std::string shown(int row) {
    // An operation may leave its changes unpainted, so they have to be painted before the row is
    // read. The row string counts from 0: with margins 10 and 30 the text starts at index 11 and
    // is 20 cells wide.
    paintChanges(s);
    return machine.screen.rowText(row).substr(static_cast<size_t>(s.layout.leftMargin + 1),
                                              static_cast<size_t>(s.layout.rightMargin - s.layout.leftMargin));
  }

  static std::string padded(const std::string& text, size_t width) {
    std::string t = text;
    t.resize(width, ' ');
    return t;
  }
};

// ---------------------------------------------------------------- typing

TEST_F(EditTest, TypingInsertsOverwritesAndFillsTheGap) {
  // The insertion offset is col - lm - 2: left margin 10 and column 13 give offset 1, so abcd
  // becomes aXbcd. In overwrite mode XYZ at offset 3 of abcd replaces only the d, and Y and Z are
  // dropped. At or behind the end of the line a character is still added.
  struct Case {
    bool insert;
    int lm;
    std::string line;
    int col;  // screen column of the cursor
    std::string typed, expected;
  } cases[] = {
      {true, 0, "abcd", 3, "X", "aXbcd"},
      {true, 0, "abcd", 6, "X", "abcdX"},
      {true, 0, "ab", 6, "X", "ab  X"},  // beyond the end: blanks first
      {true, 0, "ab", 3, "XY", "aXYb"},
      {true, 10, "abcd", 13, "X", "aXbcd"},
      {true, 10, "", 15, "X", "   X"},
      {false, 0, "abcd", 3, "X", "aXcd"},
      {false, 0, "ab", 4, "X", "abX"},  // at the end overwrite appends
      {false, 0, "ab", 6, "X", "ab  X"},
      {false, 0, "abcd", 5, "XYZ", "abcX"},  // never longer, never shorter
      {false, 10, "abcd", 12, "X", "Xbcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + " col " + std::to_string(c.col) + " " + c.typed);
    margins(c.lm, 70);
    s.insertMode = c.insert;
    s.text.setModified(false);
    setText({c.line});
    at(1, c.col);
    insertTyped(s, c.typed);
    EXPECT_EQ(s.text.line(1), c.expected);
    EXPECT_TRUE(s.text.modified());
    EXPECT_EQ(s.view.curCol, c.col);  // the caller advances the cursor
    paintChanges(s);
    EXPECT_EQ(machine.screen.rowText(4).substr(static_cast<size_t>(c.lm + 1), c.expected.size()),
              c.expected);
  }
}

TEST_F(EditTest, MarginBellSoundsOnceAtItsDistance) {
  // The bell is due when the line reaches rm - lm - distance characters: margins 10 and 60 with
  // distance 10 give 40. Distance 0 rings on the last column, and -1 never.
  struct Case {
    int lm, rm, distance;
    int ringsAtLength;  // 0: never
  } cases[] = {
      {0, 60, 10, 50},
      {10, 60, 10, 40},
      {0, 60, 0, 60},
      {0, 60, -1, 0},
      {5, 40, 3, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lm) + "/" + std::to_string(c.rm) + "/" + std::to_string(c.distance));
    margins(c.lm, c.rm);
    s.config.bellDistance = c.distance;
    backend.tones.clear();
    setText({""});
    at(1, c.lm + 2);
    std::vector<int> ringing;
    // Stops at a full line, since one more letter would wrap and start a new line. Recording the
    // lengths at which a tone came, not just a count, shows the place and a ring at any second
    // length.
    for (int length = 1; length <= c.rm - c.lm; ++length) {
      size_t before = backend.tones.size();
      typeChar(s, 'a');
      if (backend.tones.size() != before) ringing.push_back(length);
    }
    EXPECT_EQ(ringing, c.ringsAtLength ? std::vector<int>{c.ringsAtLength} : std::vector<int>{});
    for (int hz : backend.tones) EXPECT_EQ(hz, 880);
  }
}

TEST_F(EditTest, TypingAcrossTheMarginWrapsTheWord) {
  // The wrap sets in once a line is longer than rm - lm. "The quick brown fox" has 19 characters:
  // the e fills the 20th place, the s makes 21, so foxes moves down and the cursor follows to
  // column 2 + 5 = 7. When the letter goes in further left, as in xquick, the last word moves but
  // the cursor stays on its line. A word longer than the width is cut: 25 letters at width 10 give
  // 10, 10 and 5.
  struct Case {
    const char* name;
    int rm;
    Lines before;
    int32_t line;
    int col;
    std::string typed;
    Lines after;
    int32_t curLine;
    int curCol;
  } cases[] = {
      {"word moves to a new last line", 20, {"The quick brown fox"}, 1, 21, "es",
       {"The quick brown", "foxes"}, 2, 7},
      {"word joins the next line", 20, {"The quick brown fox", "jumps"}, 1, 21, "es",
       {"The quick brown", "foxes jumps"}, 2, 7},
      {"empty separator line is kept", 20, {"The quick brown fox", "", "Next"}, 1, 21, "es",
       {"The quick brown", "foxes", "", "Next"}, 2, 7},
      {"typing goes on behind the word", 20, {"The quick brown fox"}, 1, 21, "es and",
       {"The quick brown", "foxes and"}, 2, 11},
      {"blank past the margin is dropped", 20, {"The quick brown foxy"}, 1, 22, " ",
       {"The quick brown foxy", ""}, 2, 2},
      {"blank past the margin before a line", 20, {"The quick brown foxy", "next"}, 1, 22, " ",
       {"The quick brown foxy", "next"}, 2, 2},
      {"insert inside pushes the last word", 20, {"The quick brown foxy"}, 1, 6, "x",
       {"The xquick brown", "foxy"}, 1, 7},
      {"typed letter ends the line's last word", 10, {"a aaaaaa b"}, 1, 10, "x",
       {"a aaaaaax", "b"}, 2, 2},
      // The blank after the letter is the first one, which the backward
      // search does not find: the cursor keeps its column.
      {"same with no blank before", 10, {"aaaaaaaa b"}, 1, 10, "x",
       {"aaaaaaaax", "b"}, 2, 11},
      {"long word breaks at the width", 10, {""}, 1, 2, "ab cccccccccccc",
       {"ab", "cccccccccc", "cc"}, 3, 4},
      {"word longer than two lines", 10, {""}, 1, 2, std::string(25, 'a'),
       {std::string(10, 'a'), std::string(10, 'a'), "aaaaa"}, 3, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    margins(0, c.rm);
    setText(c.before);
    at(c.line, c.col);
    typeText(s, c.typed);
    EXPECT_EQ(text(), c.after);
    EXPECT_EQ(s.view.curLine, c.curLine);
    EXPECT_EQ(cursorRow(s), s.rows.firstText + c.curLine - 1);
    EXPECT_EQ(s.view.curCol, c.curCol);
    for (int32_t n = 1; n <= s.text.lineCount(); ++n) EXPECT_LE(s.text.length(n), c.rm);
    // Every character typed or there before is still there.
    std::string had = characters(c.before) + characters({c.typed});
    std::string has = characters(text());
    // Both are sorted because typed characters land inside the old text, while had lists them at
    // its end; only loss or duplication should count, not order.
    std::sort(had.begin(), had.end());
    std::sort(has.begin(), has.end());
    EXPECT_EQ(has, had);
  }
}

TEST_F(EditTest, WrapWithALeftMarginAndOnTheScreen) {
  margins(10, 30);
  setText({"The quick brown fox", "jumps"});
  // Column 31 is offset 19, as column 21 is with margin 0. The left margin shifts the columns
  // only: the stored lines get no leading blanks.
  at(1, 10 + 21);
  typeText(s, "es");
  EXPECT_EQ(text(), (Lines{"The quick brown", "foxes jumps"}));
  EXPECT_EQ(s.view.curCol, 10 + 7);
  EXPECT_EQ(shown(4), padded("The quick brown", 20));
  EXPECT_EQ(shown(5), padded("foxes jumps", 20));
}

TEST_F(EditTest, WrapOnTheLastWindowRowScrolls) {
  margins(0, 20);
  Lines lines(19, "x");
  lines.push_back("The quick brown fox");
  setText(lines);
  at(20, 21);
  typeText(s, "es");
  EXPECT_EQ(s.view.curLine, 21);
  EXPECT_EQ(s.view.topLine, 2);
  EXPECT_EQ(cursorRow(s), 23);
  EXPECT_EQ(s.text.lineCount(), 21);
  EXPECT_EQ(shown(22), padded("The quick brown", 20));
  EXPECT_EQ(shown(23), padded("foxes", 20));
}

TEST_F(EditTest, WrapLinesCarriesOnThroughTheParagraph) {
  margins(0, 10);
  setText({"aaaa bbbb cccc", "dddd eeee", "ffff", "", "gggg"});
  at(1, 2);
  // The overflow runs on from line to line: cccc goes in front of dddd eeee, which then pushes
  // eeee in front of ffff. "eeee ffff" fits in 10 columns, so the wrap ends there and the empty
  // line stays.
  wrapLines(s);
  EXPECT_EQ(text(), (Lines{"aaaa bbbb", "cccc dddd", "eeee ffff", "", "gggg"}));
}

TEST_F(EditTest, WrapIntoAnEmptyLineKeepsTheBlockOnItsText) {
  margins(0, 10);
  setText({"aaaa bbbb cccc", "", "x", "y"});
  s.text.setBlock(4, 4);
  at(1, 2);
  wrapLines(s);
  EXPECT_EQ(text(), (Lines{"aaaa bbbb", "cccc", "", "x", "y"}));
  EXPECT_EQ(s.text.blockStart(), 5);
  EXPECT_EQ(s.text.blockEnd(), 5);
}

// ------------------------------------------------------- Del, Backspace

TEST_F(EditTest, DelAndBackspaceInsideTheLineRedrawWithATrailingBlank) {
  // Del takes the character at offset col - 2 and keeps the column, Backspace takes the one before
  // it and steps left. In column 4 that removes the b of abcd and leads to column 3; in column 8,
  // behind the end, only the cursor moves.
  struct Case {
    bool del;
    int col;
    std::string after;
    int curCol;
  } cases[] = {
      {true, 3, "acd", 3},
      {true, 5, "abc", 5},
      {false, 4, "acd", 3},
      {false, 6, "abc", 5},
      {false, 8, "abcd", 7},  // beyond the end there is nothing to remove
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.del) + " col " + std::to_string(c.col));
    setText({"abcd", "next"});
    at(1, c.col);
    // Puts the old text on the screen first; without it, a repaint that forgets to blank the last
    // cell could not show up in the five cells compared.
    redrawWindow(s);
    s.text.setModified(false);
    c.del ? deleteChar(s) : backspace(s);
    EXPECT_EQ(text(), (Lines{c.after, "next"}));
    EXPECT_EQ(s.view.curCol, c.curCol);
    EXPECT_TRUE(s.text.modified());
    EXPECT_EQ(shown(4).substr(0, 5), padded(c.after, 5));
  }
}

TEST_F(EditTest, JoiningLines) {
  // Two lines are joined with one blank, or none if the upper one is empty, and then wrapped if
  // too long. abc and def leave the cursor on the new blank, column 2 + 3 = 5. When the join
  // wraps, the cursor goes behind what remains on the line: "aaaa bbbb cc" has 12 characters,
  // hence 14. Backspace does not join from the top row of the window, even when there is a line
  // above it.
  struct Case {
    const char* name;
    int rm;
    Lines before;
    int32_t line;
    int col;
    int32_t top;
    bool del;
    Lines after;
    int32_t curLine;
    int curCol;
  } cases[] = {
      {"backspace joins with one blank", 60, {"abc", "def"}, 2, 2, 1, false, {"abc def"}, 1, 5},
      {"no blank after an empty line", 60, {"", "def", "x"}, 2, 2, 1, false, {"def", "x"}, 1, 2},
      {"not on the first text row", 60, {"abc", "def"}, 2, 2, 2, false, {"abc", "def"}, 2, 2},
      {"line 1 stays", 60, {"abc", "def"}, 1, 2, 1, false, {"abc", "def"}, 1, 2},
      {"del at the end joins the next", 60, {"abc", "def", "x"}, 1, 5, 1, true,
       {"abc def", "x"}, 1, 5},
      {"del beyond the end joins too", 60, {"abc", "def"}, 1, 9, 1, true, {"abc def"}, 1, 5},
      {"del at the end of the last line", 60, {"abc", "def"}, 2, 5, 1, true, {"abc", "def"}, 2, 5},
      {"a join that wraps back", 10, {"aaaa bbbb", "cccc dddd"}, 2, 2, 1, false,
       {"aaaa bbbb", "cccc dddd"}, 1, 11},
      {"a join that wraps part", 12, {"aaaa bbbb", "cc dddddd", "eeee"}, 2, 2, 1, false,
       {"aaaa bbbb cc", "dddddd eeee"}, 1, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    margins(0, c.rm);
    setText(c.before);
    at(c.line, c.col, c.top);
    s.text.setModified(false);
    c.del ? deleteChar(s) : backspace(s);
    EXPECT_EQ(text(), c.after);
    EXPECT_EQ(s.view.curLine, c.curLine);
    EXPECT_EQ(cursorRow(s), s.rows.firstText + c.curLine - c.top);
    EXPECT_EQ(s.view.curCol, c.curCol);
    EXPECT_TRUE(s.text.modified());  // Del and Backspace always mark the text
    EXPECT_EQ(s.text.line(s.text.lineCount() + 1), "");
  }
}

TEST_F(EditTest, JoinMovesTheLastLineUpAndRedraws) {
  setText({"a", "b", "c", "d"});
  at(2, 2);
  backspace(s);
  EXPECT_EQ(text(), (Lines{"a b", "c", "d"}));
  EXPECT_EQ(s.text.line(4), "");
  EXPECT_EQ(shown(4).substr(0, 3), "a b");
  EXPECT_EQ(shown(6).substr(0, 1), "d");
  EXPECT_EQ(shown(7).substr(0, 1), " ");
}

// ------------------------------------------------------------------ Enter

TEST_F(EditTest, EnterSplitsInInsertModeAndOnlyMovesInOverwriteMode) {
  // In insert mode the line is split at offset col - 2 and blanks at the end of the head are cut,
  // while the tail keeps its own leading blank. Overwrite mode moves down only; even the line
  // added at the end of the text and the trimmed blanks do not count as a change.
  struct Case {
    bool insert;
    Lines before;
    int32_t line;
    int col;
    Lines after;
    bool modified;
  } cases[] = {
      {true, {"abcdef"}, 1, 5, {"abc", "def"}, true},
      {true, {"abc", "x"}, 1, 3, {"a", "bc", "x"}, true},
      {true, {"ab  cd"}, 1, 5, {"ab", " cd"}, true},  // trailing blanks of the head go
      {true, {"abc"}, 1, 2, {"", "abc"}, true},
      {true, {"abc"}, 1, 9, {"abc", ""}, true},
      {false, {"abcdef", "x"}, 1, 4, {"abcdef", "x"}, false},
      {false, {"abc"}, 1, 3, {"abc", ""}, false},  // the end of the text gets a line
      {false, {"ab  ", "x"}, 1, 3, {"ab", "x"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before[0] + " insert " + std::to_string(c.insert));
    s.insertMode = c.insert;
    // Cleared before setText, which has to leave the flag alone, or the overwrite rows would
    // report a change.
    s.text.setModified(false);
    setText(c.before);
    at(c.line, c.col);
    enterKey(s);
    EXPECT_EQ(text(), c.after);
    EXPECT_EQ(s.view.curLine, c.line + 1);
    EXPECT_EQ(cursorRow(s), s.rows.firstText + c.line);
    EXPECT_EQ(s.view.curCol, 2);
    EXPECT_EQ(s.text.modified(), c.modified);
  }
}

TEST_F(EditTest, EnterScrollsAtTheBottomAndStopsAtCapacity) {
  setText(Lines(20, "line"));
  at(20, 6);
  enterKey(s);
  EXPECT_EQ(s.text.lineCount(), 21);
  EXPECT_EQ(s.view.topLine, 2);
  EXPECT_EQ(cursorRow(s), 23);
  EXPECT_EQ(shown(22), padded("line", 60));

  // On line maxLines Enter does nothing, without a message.
  setText({"a", "b", "c"}, 3);
  at(3, 3);
  enterKey(s);
  EXPECT_EQ(text(), (Lines{"a", "b", "c"}));
  EXPECT_EQ(s.view.curLine, 3);
  EXPECT_EQ(backend.beeps, 0);
}

// -------------------------------------------------------- block marks

TEST_F(EditTest, BlockFollowsInsertedRemovedAndSplitLines) {
  enum Kind { kEnter, kInsertLine, kDeleteLine };
  struct Case {
    Kind op;
    int32_t start, end;
    int32_t newStart, newEnd;
  } cases[] = {
      // Enter at line 3: a block beginning there moves down whole.
      {kEnter, 3, 4, 4, 5},
      {kEnter, 2, 3, 2, 4},
      {kEnter, 4, 5, 5, 6},
      {kEnter, 1, 2, 1, 2},
      {kEnter, 3, 0, 4, 0},  // only the begin set
      {kEnter, 0, 0, 0, 0},
      // Empty line inserted at line 3.
      {kInsertLine, 3, 4, 3, 5},
      {kInsertLine, 2, 3, 2, 4},
      {kInsertLine, 4, 5, 5, 6},
      {kInsertLine, 1, 2, 1, 2},
      {kInsertLine, 4, 0, 5, 0},
      // Line 3 deleted.
      {kDeleteLine, 3, 4, 3, 3},
      {kDeleteLine, 2, 5, 2, 4},
      {kDeleteLine, 4, 5, 3, 4},
      {kDeleteLine, 1, 2, 1, 2},
      {kDeleteLine, 3, 3, 0, 0},  // its only line gone: no block
      {kDeleteLine, 5, 0, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.op) + ": " + std::to_string(c.start) + ".." + std::to_string(c.end));
    setText({"1", "2", "3", "4", "5", "6"});
    at(3, 2);
    s.text.setBlock(c.start, c.end);
    if (c.op == kEnter) enterKey(s);
    if (c.op == kInsertLine) insertEmptyLine(s);
    if (c.op == kDeleteLine) deleteLine(s);
    EXPECT_EQ(s.text.blockStart(), c.newStart);
    EXPECT_EQ(s.text.blockEnd(), c.newEnd);
  }
}

TEST_F(EditTest, BlockRulesAtTheirEdges) {
  // An insertion moves the begin only if n is less than start, and the end if n is at most end:
  // inserting at 5 turns 5..7 into 5..8, at 4 into 6..8, and at 8 it changes nothing. A deletion
  // lowers the marks by the same conditions, and when the end falls below the begin, both become
  // 0.
  struct Case {
    bool inserted;
    int32_t n, start, end, newStart, newEnd;
  } cases[] = {
      {true, 5, 5, 7, 5, 8},  {true, 4, 5, 7, 6, 8},  {true, 7, 5, 7, 5, 8},
      {true, 8, 5, 7, 5, 7},  {false, 5, 5, 7, 5, 6}, {false, 4, 5, 7, 4, 6},
      {false, 7, 5, 7, 5, 6}, {false, 8, 5, 7, 5, 7},
      {false, 5, 5, 5, 0, 0},  // the block was that line: it is gone
  };
  for (const Case& c : cases) {
    setText(Lines(10, "x"));
    s.text.setBlock(c.start, c.end);
    if (c.inserted)
      s.text.insertLine(c.n, "", true);
    else
      s.text.deleteLines(c.n, 1);
    EXPECT_EQ(s.text.blockStart(), c.newStart) << c.inserted << " at " << c.n;
    EXPECT_EQ(s.text.blockEnd(), c.newEnd) << c.inserted << " at " << c.n;
  }
}

// -------------------------------------------------------------------- Tab

TEST_F(EditTest, TabMovesToTheNextStop) {
  // From column 4 the next stop is 9, so five blanks go in before cdef. Behind the end of a line
  // insert mode adds only the distance travelled, 9 - 6 = 3 blanks, so the line ends short of the
  // cursor; overwrite mode pads exactly up to the stop and leaves the modified flag alone. A stop
  // counts up to rm + 1; with rm 20 the stop at 25 is out of reach and Tab does nothing.
  struct Case {
    bool insert;
    int rm;
    std::string line;
    int col;
    std::string after;
    int curCol;
    bool modified;
  } cases[] = {
      {true, 60, "abcdef", 4, "ab     cdef", 9, true},
      {true, 60, "abcdef", 9, "abcdef" + std::string(8, ' '), 17, true},  // at a stop: the next one
      {true, 60, "ab", 6, "ab   ", 9, true},           // beyond the end
      {false, 60, "ab", 3, "ab     ", 9, false},         // overwrite pads up to the stop
      {false, 60, "abcdefghij", 3, "abcdefghij", 9, false},
      {true, 20, "abcdef", 18, "abcdef", 18, false},  // next stop 25 lies past the margin
      {true, 16, "abcdef", 10, "abcdef" + std::string(7, ' '), 17, true},  // a stop at rm + 1 counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + " col " + std::to_string(c.col));
    margins(0, c.rm);
    s.insertMode = c.insert;
    s.text.setModified(false);
    setText({c.line});
    at(1, c.col);
    tabKey(s);
    EXPECT_EQ(s.text.line(1), c.after);
    EXPECT_EQ(s.view.curCol, c.curCol);
    EXPECT_EQ(s.text.modified(), c.modified);
  }
}

TEST_F(EditTest, TabThatMakesTheLineTooLongWraps) {
  margins(0, 20);
  setText({"aaaa bbbb cccc dddd"});
  at(1, 2);
  // Seven blanks in front make 26 characters for a width of 20. "aaaa bbbb" still fits with 16,
  // cccc would need 21 and goes to the next line with dddd, while the cursor stays at the stop in
  // column 9.
  tabKey(s);
  EXPECT_EQ(text(), (Lines{"       aaaa bbbb", "cccc dddd"}));
  EXPECT_EQ(s.view.curLine, 1);
  EXPECT_EQ(s.view.curCol, 9);
}

// ------------------------------------------------ lines and words

TEST_F(EditTest, InsertingAndDeletingWholeLines) {
  struct Case {
    const char* name;
    bool insert;
    Lines before;
    int32_t line;
    Lines after;
  } cases[] = {
      {"insert above the cursor line", true, {"a", "b"}, 2, {"a", "", "b"}},
      {"insert on line 1", true, {"a"}, 1, {"", "a"}},
      {"delete in the middle", false, {"a", "b", "c"}, 2, {"a", "c"}},
      {"delete the last line keeps it empty", false, {"a", "b"}, 2, {"a", ""}},
      {"delete the only line", false, {"abc"}, 1, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setText(c.before);
    at(c.line, 4);
    s.text.setModified(false);
    // A new line takes the cursor line's place and the cursor goes to column 2; a deletion keeps
    // the column. Deleting the last line only empties it, so a text of one line still has one line
    // afterwards.
    c.insert ? insertEmptyLine(s) : deleteLine(s);
    EXPECT_EQ(text(), c.after);
    EXPECT_EQ(s.text.line(s.text.lineCount() + 1), "");
    EXPECT_EQ(s.view.curLine, c.line);
    EXPECT_EQ(s.view.curCol, c.insert ? 2 : 4);
    EXPECT_TRUE(s.text.modified());
    for (size_t i = 0; i < c.after.size(); ++i)
      EXPECT_EQ(shown(4 + static_cast<int>(i)), padded(c.after[i], 60));
  }
}

TEST_F(EditTest, DeleteWordRemovesUpToTheNextBlank) {
  // Everything from the cursor up to the next blank goes, but a blank under the cursor is taken
  // along first: in column 5 of "abc def ghi" that removes the blank and def. At or behind the end
  // nothing is left to remove.
  struct Case {
    int col;
    std::string after;
  } cases[] = {
      {2, " def ghi"},    // word under the cursor, the blank stays
      {5, "abc ghi"},     // blank under the cursor goes with the next word
      {6, "abc  ghi"},
      {11, "abc def g"},  // to the end of the line
      {13, "abc def ghi"},
      {20, "abc def ghi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    setText({"abc def ghi"});
    // The line is marked so that its repaint can be checked for colour: cell 60 lies far behind
    // the text and must still carry the block colours after the line has become shorter.
    s.text.setBlock(1, 1);
    at(1, c.col);
    redrawWindow(s);
    deleteWord(s);
    EXPECT_EQ(s.text.line(1), c.after);
    EXPECT_EQ(s.view.curCol, c.col);
    EXPECT_EQ(shown(4), padded(c.after, 60));
    EXPECT_EQ(machine.screen.attrAt(4, 60), makeAttr(s.colours.colorBlockFg, s.colours.colorBlockBg));
  }
}

// ----------------------------------------------------------- reflowing

TEST_F(EditTest, ReflowLinesBreaksOverlongLines) {
  struct Case {
    const char* name;
    Lines before;
    Lines after;
  } cases[] = {
      {"exactly the width is left", {"aaaa bbbb", "cc"}, {"aaaa bbbb", "cc"}},
      {"overflow goes to the next line", {"aaaa bbbb cccc", "dddd"}, {"aaaa bbbb", "cccc dddd"}},
      {"a paragraph end gets a line", {"aaaa bbbb cccc", "", "x"}, {"aaaa bbbb", "cccc", "", "x"}},
      {"the last line grows the text",
       {"aaaa bbbb cccc dddd eeee"},
       {"aaaa bbbb", "cccc dddd", "eeee"}},
      {"a word without blank is cut at the width",
       {"abcdefghijklmnopqrstu"},
       {"abcdefghi", "jklmnopqr", "stu"}},
      {"later lines too", {"a", "bbbb cccc dddd", "e"}, {"a", "bbbb cccc", "dddd e"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setText(c.before);
    int32_t i = 1;
    // The margins are passed in and need not be those of the screen: 5 and 14 give a width of 9.
    // An overlong line breaks at a blank and hands the rest to the line below, or to a new one at
    // a paragraph end. Without a blank the cut comes at the width, so 21 letters become 9, 9 and
    // 3.
    reflowLines(s, s.text, 5, 14, i);
    const int32_t count = s.text.lineCount();
    EXPECT_EQ(count, static_cast<int32_t>(c.after.size()));
    EXPECT_EQ(text(), c.after);
    EXPECT_EQ(characters(text()), characters(c.before));
    EXPECT_EQ(backend.beeps, 0);
  }
}

TEST_F(EditTest, ReflowStopsWhenMemoryRunsShort) {
  setText({"aaaa bbbb cccc", "", "x y z", "dddd eeee ffff"});
  machine.textBudget = s.text.bytesUsed() + 15000;
  backend.pushKey(KeyEvent{"\r"});
  int32_t i = 1;
  reflowLines(s, s.text, 0, 9, i);
  const int32_t count = s.text.lineCount();
  // Line 1 was done; then less than 15000 bytes were left.
  EXPECT_EQ(text(), (Lines{"aaaa bbbb", "cccc", "", "x y z", "dddd eeee ffff"}));
  EXPECT_EQ(count, 5);
  // The index comes back as the line at which the pass gave up, which tells how far it came.
  EXPECT_EQ(i, 3);
  EXPECT_EQ(backend.beeps, 1);
}

TEST_F(EditTest, RewrapTextRefillsParagraphs) {
  // Lines are gathered up to the next empty line and refilled to a width of 20: "one two three
  // four" has 18 characters, and five would make 23, so it starts the next line. Heading stays
  // alone because an empty line follows it. With the setting off the text is left as it was.
  struct Case {
    const char* name;
    bool setting;
    Lines before;
    Lines after;
  } cases[] = {
      {"heading, empty line, paragraph", true,
       {"Heading", "", "one two", "three", "four five six"},
       {"Heading", "", "one two three four", "five six"}},
      {"switched off", false,
       {"Heading", "", "one two", "three", "four five six"},
       {"Heading", "", "one two", "three", "four five six"}},
      {"one-line paragraphs keep their empty lines", true,
       {"a", "", "", "b", "", "c"},
       {"a", "", "", "b", "", "c"}},
      {"a start on an empty line", true, {"", "aaa", "bbb"}, {"", "aaa bbb"}},
      {"full lines stay", true,
       {"aaaa bbbb cccc dddd", "eeee ffff gggg hhhh", "", "x"},
       {"aaaa bbbb cccc dddd", "eeee ffff gggg hhhh", "", "x"}},
      {"several paragraphs", true,
       {"aa", "bb", "", "cc", "dd", "ee"},
       {"aa bb", "", "cc dd ee"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.config.rewrapOnMarginChange = c.setting;
    setText(c.before);
    rewrapText(s, s.text, 0, 20, 1);
    const int32_t count = s.text.lineCount();
    EXPECT_EQ(count, static_cast<int32_t>(c.after.size()));
    EXPECT_EQ(text(), c.after);
    EXPECT_EQ(s.text.line(count + 1), "");
  }
}

TEST_F(EditTest, RewrapNeverLeavesAnEmptyLineForATrailingBlank) {
  // Joined, the first two lines give "aaaa bbbb" and a blank, 10 characters for a width of 9. Only
  // the blank is too much, and it must vanish and not become a line of its own.
  setText({"aaaa", "bbbb ", "cccc"});
  rewrapText(s, s.text, 0, 9, 1);
  EXPECT_EQ(text(), (Lines{"aaaa bbbb", "cccc"}));
}

// -------------------------------------------------- a full text

class EditFullText : public EditTest {
 protected:
  // Runs op on a text of exactly maxLines lines and checks that it was
  // refused: box shown, nothing changed.
  // Typing itself marks the text before the wrap is refused.
  void expectRefused(const Lines& lines, int32_t line, int col, const Op& op, bool typing) {
    setText(lines, static_cast<int32_t>(lines.size()));
    at(line, col);
    s.text.setModified(false);
    backend.beeps = 0;
    backend.pushKey(KeyEvent{"\r"});
    op(s);
    EXPECT_EQ(backend.beeps, 1);
    EXPECT_EQ(text(), lines);
    EXPECT_EQ(s.text.line(s.text.lineCount() + 1), "");
    EXPECT_EQ(s.view.curLine, line);
    EXPECT_EQ(s.view.curCol, col);
    if (!typing) {
      EXPECT_FALSE(s.text.modified());
    }
  }

  void expectAllowed(const Lines& lines, int32_t line, int col, const Op& op, const Lines& after) {
    setText(lines, static_cast<int32_t>(lines.size()));
    at(line, col);
    backend.beeps = 0;
    op(s);
    EXPECT_EQ(backend.beeps, 0);
    EXPECT_EQ(text(), after);
    EXPECT_EQ(s.text.line(s.text.lineCount() + 1), "");
  }
};

TEST_F(EditFullText, OperationsThatNeedALineAreRefused) {
  const Op typeC = [](EditorState& e) { typeText(e, "c"); };
  // What the rows have in common is a wrap or a split that asks for another line while the count
  // is at its limit. "aaaa bbbbb" fills the width of 10, so one c pushes bbbbbc out; it cannot go
  // into the empty line below, because that separates two paragraphs.
  struct Case {
    const char* name;
    int rm;
    Lines lines;
    int32_t line;
    int col;
    Op op;
    bool typing;
  } cases[] = {
      {"Enter", 60, {"abc", "def", "ghi"}, 1, 3, enterKey, false},
      {"insert an empty line", 60, {"abc", "def", "ghi"}, 2, 3, insertEmptyLine, false},
      {"typing past the margin of the last line", 10, {"a", "b", "aaaa bbbbb"}, 3, 12, typeC, true},
      {"typing that wraps into an empty line", 10, {"aaaa bbbbb", "", "x"}, 1, 12, typeC, true},
      {"typing inside a full line", 10, {"aaaa bbbbb", "", "x"}, 1, 2, typeC, true},
      {"overwriting past the end", 10, {"a", "b", "aaaa bbbbb"}, 3, 12,
       [](EditorState& e) {
         // The mode is set back afterwards, since the rows that follow run on the same state and
         // count on insert mode.
         e.insertMode = false;
         typeText(e, "c");
         e.insertMode = true;
       },
       true},
      {"a blank past the margin of the last line", 10, {"a", "b", "aaaa bbbbb"}, 3, 12,
       [](EditorState& e) { typeText(e, " "); }, true},
      {"Tab wrapping past the last line", 20, {"a", "b", "aaaa bbbb cccc dddd"}, 3, 2, tabKey, false},
      {"Backspace whose wrap needs a line", 10, {"aaaa", "bbbb cccc", "", "x"}, 2, 2, backspace,
       false},
      {"Del whose wrap needs a line", 10, {"aaaa", "bbbb cccc", "", "x"}, 1, 6, deleteChar, false},
      {"wrapLines itself", 10, {"a", "b", "aaaa bbbb cccc"}, 3, 2, wrapLines, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    margins(0, c.rm);
    expectRefused(c.lines, c.line, c.col, c.op, c.typing);
  }
}

TEST_F(EditFullText, OperationsWithoutANewLineStillWork) {
  // Here the overflow finds room: bbbbbc goes in front of dd, or into an empty line if that is the
  // last of the text and separates nothing. At width 9 the join frees a line, which the eeee
  // pushed out at the end then takes.
  struct Case {
    const char* name;
    int rm, insert;
    Lines lines;
    int32_t line;
    int col;
    Op op;
    Lines after;
  } cases[] = {
      {"typing that wraps into the next line", 10, 1, {"aaaa bbbbb", "dd", "x"}, 1, 12,
       [](EditorState& e) { typeText(e, "c"); }, {"aaaa", "bbbbbc dd", "x"}},
      {"typing that wraps into the empty last line", 10, 1, {"a", "aaaa bbbbb", ""}, 2, 12,
       [](EditorState& e) { typeText(e, "c"); }, {"a", "aaaa", "bbbbbc"}},
      {"a join that wraps within the text", 9, 1, {"aaaa", "bbbb cccc", "dddd eeee"}, 2, 2,
       backspace, {"aaaa bbbb", "cccc dddd", "eeee"}},
      {"a plain join", 60, 1, {"a", "b", "c"}, 3, 2, backspace, {"a", "b c"}},
      {"Enter in overwrite mode", 60, 0, {"a", "b", "c"}, 1, 2, enterKey, {"a", "b", "c"}},
      {"deleting a line", 60, 1, {"a", "b", "c"}, 1, 2, deleteLine, {"b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    margins(0, c.rm);
    s.insertMode = c.insert;
    expectAllowed(c.lines, c.line, c.col, c.op, c.after);
  }
}

TEST_F(EditFullText, ReflowStopsBeforePushingALineOut) {
  setText({"aaaa bbbb cccc", "", "x"}, 3);
  backend.pushKey(KeyEvent{"\r"});
  int32_t i = 1;
  reflowLines(s, s.text, 0, 9, i);
  int32_t count = s.text.lineCount();
  EXPECT_EQ(backend.beeps, 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(text(), (Lines{"aaaa bbbb cccc", "", "x"}));

  // Into the text's own empty last line it still goes.
  setText({"aaaa bbbb cccc", ""}, 2);
  i = 1;
  reflowLines(s, s.text, 0, 9, i);
  count = s.text.lineCount();
  // Still the one beep from the first half, so the second pass ran without a box.
  EXPECT_EQ(backend.beeps, 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(text(), (Lines{"aaaa bbbb", "cccc"}));
}


// ------------------------------------------- block marks after line edits

// None, open (begin only) or 1 <= begin <= end <= lineCount.
bool blockIsWhole(const EditorState& s) {
  if (s.text.blockStart() == 0 && s.text.blockEnd() == 0) return true;
  if (s.text.blockStart() >= 1 && s.text.blockEnd() == 0) return true;
  return s.text.blockStart() >= 1 && s.text.blockStart() <= s.text.blockEnd() && s.text.blockEnd() <= s.text.lineCount();
}

TEST_F(EditTest, BlockMarksStayInTheTextAfterJoinsWrapsAndShiftDown) {
  struct Case {
    const char* name;
    Lines before;
    int32_t line;
    int col;
    int32_t start, end;
    Op op;
    int32_t newStart, newEnd;
  } cases[] = {
      {"begin on line 3, then Shift+Down: the block is that line", {"a", "b", "c", "d"}, 3, 2, 3, 0,
       extendBlockDown, 3, 3},
      {"begin on line 3, Shift+Down from line 2: a new block there", {"a", "b", "c", "d"}, 2, 2, 3, 0,
       extendBlockDown, 2, 2},
      {"Backspace joins line 3 into the one-line block 2", {"a", "b", "c"}, 3, 2, 2, 2, backspace, 2, 2},
      {"Backspace joins the one-line block 3 into line 2", {"a", "b", "c"}, 3, 2, 3, 3, backspace, 0, 0},
      {"Del join that wraps, block on line 1 of two", {std::string(40, 'a'), std::string(30, 'b') + " cc"}, 1, 42,
       1, 1, deleteChar, 1, 1},
      {"Del join that wraps, block over both lines", {std::string(40, 'a'), std::string(30, 'b') + " cc"}, 1, 42,
       1, 2, deleteChar, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    margins(0, 60);
    setText(c.before);
    at(c.line, c.col);
    s.text.setBlock(c.start, c.end);
    c.op(s);
    EXPECT_TRUE(blockIsWhole(s)) << s.text.blockStart() << ".." << s.text.blockEnd() << " of " << s.text.lineCount();
    EXPECT_EQ(s.text.blockStart(), c.newStart);
    EXPECT_EQ(s.text.blockEnd(), c.newEnd);
  }
}

// ------------------------------------------------------ the memory budget

// Every way the text grows keeps within the budget: what would pass it is
// refused, with the box, before anything changes.
TEST_F(EditTest, NoGrowthPassesTheMemoryBudget) {
  struct Case {
    const char* name;
    bool insert;
    Lines before;
    int32_t line;
    int col;
    Op op;
  } cases[] = {
      {"typing", true, {"abc"}, 1, 5, [](EditorState& st) { typeChar(st, 'x'); }},
      {"typing beyond the end of the line", true, {"abc"}, 1, 30, [](EditorState& st) { typeChar(st, 'x'); }},
      {"typing that wraps", true, {std::string(30, 'a') + " " + std::string(29, 'b')}, 1, 62,
       [](EditorState& st) { typeChar(st, 'x'); }},
      {"Enter", true, {"abc def"}, 1, 5, enterKey},
      {"a character from the ASCII table", true, {"abc"}, 1, 5,
       [this](EditorState& st) {
         backend.pushKey(KeyEvent{"\r"});  // the table takes the first Enter, the box this one
         asciiTable(st);
       }},
      {"Enter on the last line in overwrite mode", false, {"abc"}, 1, 3, enterKey},
      {"inserting an empty line", true, {"abc"}, 1, 2, insertEmptyLine},
      {"Tab", true, {"abc"}, 1, 2, tabKey},
      {"centring the paragraph (Ctrl+Alt+Z)", true, {"abc"}, 1, 2,
       [](EditorState& st) { formatParagraph(st, FormatKind::Centre); }},
      {"right-aligning the paragraph (Ctrl+Alt+R)", true, {"abc def"}, 1, 2,
       [](EditorState& st) { formatParagraph(st, FormatKind::Right); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    margins(0, 60);
    s.insertMode = c.insert;
    setText(c.before);
    at(c.line, c.col);
    // Not one byte left.
    machine.textBudget = s.text.bytesAtMost();
    const Lines before = text();
    const int col = s.view.curCol;
    const int32_t lineCount = s.text.lineCount();
    backend.beeps = 0;
    backend.pushKey(KeyEvent{"\r"});
    c.op(s);
    EXPECT_LE(s.text.bytesUsed(), machine.textBudget);
    EXPECT_EQ(text(), before);
    EXPECT_EQ(s.text.lineCount(), lineCount);
    EXPECT_EQ(s.view.curCol, col);
    EXPECT_EQ(backend.beeps, 1) << "the text-too-long box";
  }
}

TEST_F(EditTest, TypingFillsTheBudgetAndStopsThere) {
  margins(0, 60);
  setText({""});
  at(1, 2);
  machine.textBudget = 2000;
  for (int i = 0; i < 3000; ++i) {
    backend.pushKey(KeyEvent{"\r"});
    if (i % 50 == 49) enterKey(s); else typeChar(s, static_cast<char>('a' + i % 26));
    ASSERT_LE(s.text.bytesUsed(), machine.textBudget) << "after " << i << " keys";
  }
  // The lower bound guards against refusing too early: of the 2000 bytes more than 1800 must be in
  // use at the end.
  EXPECT_GT(s.text.bytesUsed(), 1800);  // refused only near the end
}


// A full text refuses the join whose wrap needs another line; the box
// repaints the status line, which must still show the cursor's line.
TEST_F(EditTest, RefusedJoinInAFullTextKeepsTheStatusLineNumber) {
  struct Case {
    const char* name;
    int32_t line;
    int col;
    Op op;
  } cases[] = {
      {"Del at the end of line 8", 8, 3, deleteChar},
      {"Backspace at the start of line 9", 9, 2, backspace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    margins(0, 60);
    Lines lines(7, "x");
    lines.push_back("x");
    lines.push_back(std::string(60, 'b'));
    lines.push_back(std::string(60, 'd'));
    setText(lines, 10);  // full: lineCount = maxLines
    at(c.line, c.col);
    backend.pushKey(KeyEvent{"\r"});
    c.op(s);
    EXPECT_EQ(text(), lines);
    EXPECT_EQ(s.view.curLine, c.line);
    // The line number stands in columns 70 to 74 of the status row, index 69 onwards; blanks
    // around it are removed before comparing.
    std::string shown = machine.screen.rowText(s.rows.status).substr(69, 5);
    shown.erase(std::remove(shown.begin(), shown.end(), ' '), shown.end());
    EXPECT_EQ(shown, std::to_string(c.line));
    EXPECT_EQ(backend.beeps, 1);
    backend.beeps = 0;
  }
}

}  // namespace
}  // namespace orv

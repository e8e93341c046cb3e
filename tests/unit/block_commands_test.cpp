// The block sub-commands and the search and replace run, called directly on
// a headless editor: character tables, the order of sorting, the refusals
// and the cursor rules that screen cases show less well.
#include <gtest/gtest.h>

#include "core/cursor_commands.h"
#include "editor_fixture.h"
#include "platform/machine/key_notation.h"
#include "textops/block_case.h"
#include "textops/block_charset.h"
#include "textops/block_commands.h"
#include "textops/block_sort.h"
#include "textops/block_transfer.h"
#include "textops/replace.h"
#include "textops/search.h"

namespace orv {
namespace {

using testing_editor::EditorTest;
using testing_editor::Lines;

std::string chars(std::initializer_list<int> codes) {
  std::string out;
  for (int c : codes) out += static_cast<char>(c);
  return out;
}

TEST(BlockCase, TableOfLetters) {
  const struct {
    int small, capital;
  } pairs[] = {{0x84, 0x8E}, {0x94, 0x99}, {0x81, 0x9A}, {0x82, 0x90}, {0xA4, 0xA5}, {0x86, 0x8F}, {0x87, 0x80}};
  for (const auto& p : pairs) {
    EXPECT_EQ(upperCaseChar(static_cast<char>(p.small)), static_cast<char>(p.capital)) << p.small;
    EXPECT_EQ(lowerCaseChar(static_cast<char>(p.capital)), static_cast<char>(p.small)) << p.capital;
  }
  // Every other code: letters a-z / A-Z swap, the rest stays; lower case
  // undoes upper case exactly.
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    bool accented = false;
    for (const auto& p : pairs) accented = accented || c == p.small || c == p.capital;
    if (accented) continue;
    const char up = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : ch;
    const char down = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : ch;
    EXPECT_EQ(upperCaseChar(ch), up) << c;
    EXPECT_EQ(lowerCaseChar(ch), down) << c;
  }
  EXPECT_EQ(upperCaseText("stra\xE1" "e"), "STRA\xE1" "E");  // ß has no capital
  EXPECT_EQ(lowerCaseText("\x8E\x99\x9A" "BC"), "\x84\x94\x81" "bc");
}

TEST(BlockCharset, BothDirections) {
  const struct {
    int dos, ansi;
  } letters[] = {{0x84, 0xE4}, {0x94, 0xF6}, {0x81, 0xFC}, {0x8E, 0xC4}, {0x99, 0xD6}, {0x9A, 0xDC}, {0xE1, 0xDF}};
  for (int c = 0; c < 256; ++c) {
    const std::string one(1, static_cast<char>(c));
    int toDos = c, toAnsi = c;
    for (const auto& l : letters) {
      if (c == l.ansi) toDos = l.dos;
      if (c == l.dos) toAnsi = l.ansi;
    }
    EXPECT_EQ(ansiToDos(one), std::string(1, static_cast<char>(toDos))) << c;
    EXPECT_EQ(dosToAnsi(one), std::string(1, static_cast<char>(toAnsi))) << c;
  }
  // Box-drawing characters sharing a code with an ANSI letter are merged
  // into that letter and come back as the ANSI letter.
  EXPECT_EQ(ansiToDos(chars({0xC4, 0xD6, 0xDC, 0xDF})), chars({0x8E, 0x99, 0x9A, 0xE1}));
  EXPECT_EQ(dosToAnsi(ansiToDos("Gr" + chars({0xF6, 0xDF}) + "e")), "Gr" + chars({0xF6, 0xDF}) + "e");
}

TEST(BlockSort, Order) {
  EXPECT_TRUE(sortsBefore("a", "b"));
  EXPECT_TRUE(sortsBefore("A", "b"));
  EXPECT_TRUE(sortsBefore("b", "\x84"));       // ä behind every ASCII letter
  EXPECT_TRUE(sortsBefore("z", "\x84"));
  EXPECT_TRUE(sortsBefore("A", "A1"));         // a prefix first
  EXPECT_TRUE(sortsBefore("", "a"));
  EXPECT_FALSE(sortsBefore("abc", "ABC"));     // equal
  EXPECT_FALSE(sortsBefore("ABC", "abc"));
  EXPECT_TRUE(sortsBefore("a", "["));          // a reads as A (65), '[' is 91
  EXPECT_FALSE(sortsBefore("[", "a"));
}

class BlockCommandTest : public EditorTest<> {
 protected:
  BlockCommandTest() {
    plentyOfMemory();
    margins(0, 78);
    s.config.keyBlockBegin = "B";
    s.config.keyBlockEnd = "E";
    s.config.keyBlockCopy = "K";
    s.config.keyBlockDelete = "l";  // a lower-case letter in the file
    s.config.keyBlockSort = "S";
    s.config.keyBlockAsciiAnsi = "/";
    s.config.keyBlockUnmark = "A";
    s.config.keySearch = "F";
    s.config.keyReplace = "A";
    s.config.keyDeleteToLineEnd = "Y";
  }
  void keys(const std::string& script) { backend.setScript(parseKeyScript(script)); }
  void mark(int32_t from, int32_t to) {
    s.text.setBlock(from, to);
  }
  void block(const KeyCode& key) { EXPECT_FALSE(runBlockCommand(s, key)); }
};

TEST_F(BlockCommandTest, PrefixKeysIgnoreCaseAndCtrl) {
  setText({"a", "b", "c"});
  at(2, 2);
  block("\x02");  // Ctrl+B is B
  EXPECT_EQ(s.text.blockStart(), 2);
  at(3, 2);
  block("e");
  EXPECT_EQ(s.text.blockEnd(), 3);
  keys("Enter");
  block("L");  // configured as "l"
  EXPECT_EQ(text(), (Lines{"a"}));
  EXPECT_EQ(backend.beeps, 0);
  // A key that selects nothing, and an extended key (read as "@").
  keys("Enter Enter");
  block("q");
  block(extendedKey(72));
  EXPECT_EQ(backend.beeps, 2);
  // A digit sets a marker without a word.
  at(1, 2);
  block("7");
  EXPECT_EQ(s.text.marker(7), 1);
  EXPECT_EQ(backend.beeps, 2);
  // The block menu key leaves the command pending.
  s.config.keyBlockMenu = extendedKey(48);
  EXPECT_TRUE(runBlockCommand(s, extendedKey(48)));
}

TEST_F(BlockCommandTest, MarksOutsideTheTextAreNoBlock) {
  setText({"a", "b", "c"});
  at(1, 2);
  for (auto [from, to] : {std::pair{3, 2}, std::pair{0, 2}, std::pair{2, 7}}) {
    mark(from, to);
    keys("Enter");
    block("l");
    EXPECT_EQ(text(), (Lines{"a", "b", "c"}));
    EXPECT_EQ(s.text.blockStart(), 0);
    EXPECT_EQ(s.text.blockEnd(), 0);
  }
  EXPECT_EQ(backend.beeps, 3);
}

TEST_F(BlockCommandTest, CopyRefusedWhenItDoesNotFit) {
  setText({"a", "b", "c", "d"}, 5);
  at(4, 2);
  mark(1, 2);
  keys("Enter");
  block("K");  // 4 + 2 lines > 5
  EXPECT_EQ(text(), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(backend.beeps, 1);
  EXPECT_EQ(s.text.blockStart(), 1);

  // Lines enough, memory not: the copied characters must fit the reserve.
  setText({std::string(3000, 'x'), "b"}, 100);
  mark(1, 1);
  machine.textBudget = s.text.bytesUsed() + 15000 + 2000;
  keys("Enter");
  block("K");
  EXPECT_EQ(s.text.lineCount(), 2);
  EXPECT_EQ(backend.beeps, 2);
  machine.textBudget = s.text.bytesUsed() + 15000 + 3100;
  block("K");
  EXPECT_EQ(s.text.lineCount(), 3);
  EXPECT_EQ(backend.beeps, 2);
}

TEST_F(BlockCommandTest, DeleteKeepsTheCursorOnTheText) {
  // The whole text, the cursor on its last line.
  setText({"a", "b", "c"});
  at(3, 2);
  mark(1, 3);
  block("l");
  EXPECT_EQ(text(), (Lines{""}));
  EXPECT_EQ(s.view.curLine, 1);
  EXPECT_EQ(cursorRow(s), s.rows.firstText);
  // The end of a long text: the window moves up, the cursor keeps its row.
  Lines many;
  for (int i = 1; i <= 40; ++i) many.push_back(std::to_string(i));
  setText(many);
  at(30, 2, 21);  // row 13
  mark(35, 40);
  block("l");
  EXPECT_EQ(s.text.lineCount(), 34);
  EXPECT_EQ(s.view.topLine, 15);
  EXPECT_EQ(s.view.curLine, 24);
  EXPECT_EQ(cursorRow(s), 13);
}

TEST_F(BlockCommandTest, MoveBelowTheBlockAndOutOfTheWindow) {
  Lines many;
  for (int i = 1; i <= 10; ++i) many.push_back(std::to_string(i));
  setText(many);
  // Directly below the block: block and line change places.
  at(4, 2);
  mark(2, 3);
  moveBlock(s);
  EXPECT_EQ(text(), (Lines{"1", "4", "2", "3", "5", "6", "7", "8", "9", "10"}));
  EXPECT_EQ(s.text.blockStart(), 3);
  EXPECT_EQ(s.view.curLine, 3);
  EXPECT_EQ(cursorRow(s), s.rows.firstText + 2);
  // Inside the block: refused.
  keys("Enter");
  moveBlock(s);
  EXPECT_EQ(backend.beeps, 1);
  EXPECT_EQ(s.text.line(2), "4");
}

TEST_F(BlockCommandTest, SortIsStableAndConversionAlternates) {
  setText({"abc", "b", "ABC", "a", "x"});
  mark(1, 4);
  block("S");
  EXPECT_EQ(text(), (Lines{"a", "abc", "ABC", "b", "x"}));
  EXPECT_TRUE(s.text.modified());

  setText({chars({0xE4}), chars({0x84})});  // ANSI ä, DOS ä
  mark(1, 2);
  block("/");  // first: ANSI to DOS
  EXPECT_EQ(text(), (Lines{chars({0x84}), chars({0x84})}));
  block("/");  // then back
  EXPECT_EQ(text(), (Lines{chars({0xE4}), chars({0xE4})}));
  // Without a block the direction stays.
  s.text.setBlock(0, 0);
  keys("Enter");
  block("/");
  mark(1, 1);
  block("/");
  EXPECT_EQ(s.text.line(1), chars({0x84}));
}

TEST_F(BlockCommandTest, SearchMovesOnAndNeverWraps) {
  setText({"Haus Haus", "x", "Haus"});
  at(1, 2);
  EXPECT_TRUE(searchForward(s, "Haus", true));
  EXPECT_EQ(s.view.curCol, 7);
  EXPECT_TRUE(searchForward(s, "Haus", true));
  EXPECT_EQ(s.view.curLine, 3);
  EXPECT_EQ(s.view.curCol, 2);
  EXPECT_FALSE(searchForward(s, "Haus", true));  // not from the top again
  EXPECT_EQ(s.view.curLine, 3);
  EXPECT_FALSE(searchForward(s, "haus", true));
  // Far below the window: the found line takes the cursor's row.
  Lines many(60, "-");
  many[49] = "ziel";
  setText(many);
  at(3, 2);
  EXPECT_TRUE(searchForward(s, "ziel", true));
  EXPECT_EQ(s.view.curLine, 50);
  EXPECT_EQ(s.view.topLine, 48);
  EXPECT_EQ(cursorRow(s), s.rows.firstText + 2);
}

// In a line longer than the width (a load that ran short of memory) a
// match can lie past the window; the main loop brings the cursor back to
// the width, and searching again must still move on.
TEST_F(BlockCommandTest, SearchMovesOnPastTheWindowInAnOverlongLine) {
  margins(0, 10);
  setText({"aaaa bbbb cccc ziel dddd ziel", "ziel"});
  at(1, 2);
  const struct {
    int32_t line;
    int col;
  } stops[] = {{1, 17}, {1, 27}, {2, 2}};
  for (const auto& stop : stops) {
    ASSERT_TRUE(searchForward(s, "ziel", true));
    EXPECT_EQ(s.view.curLine, stop.line);
    EXPECT_EQ(s.view.curCol, stop.col);
    keepCursorOnScreen(s);
  }
  EXPECT_EQ(s.view.curCol, 2);
  EXPECT_FALSE(searchForward(s, "ziel", true));
}

TEST_F(BlockCommandTest, ReplacedTextIsFollowedThroughTheWrap) {
  margins(0, 10);
  setText({"", "aaaa aaaa", "b"});
  at(1, 2);
  s.search.searchTerm = "a";
  s.search.replaceText = "aa";
  keys("Enter Enter N");  // the texts as they are, without question
  replaceDialog(s);
  // Every a doubled once, however the wrap moved them.
  Lines t = text();
  std::string all;
  for (const std::string& l : t) all += l + "|";
  EXPECT_EQ(all, "|aaaaaaaa|aaaaaaaa b|");
  EXPECT_TRUE(s.text.modified());
}

// Without questions all of a line's occurrences go at once; the text and
// the cursor end as answering yes to each one by one leaves them.
TEST_F(BlockCommandTest, ReplacingAllAtOnceEndsAsOneByOne) {
  Lines many;
  for (int i = 0; i < 70; ++i) many.push_back(i % 9 == 4 ? "oi und oi" : i % 5 == 0 ? "" : "text");
  const struct {
    int rightMargin;
    Lines lines;
    int32_t line;
    int col;
    const char* term;
    const char* with;
  } cases[] = {
      {78, {"x aaaaa aa", "", "aab aa"}, 1, 4, "aa", "b"},  // from inside an occurrence, overlapping ones
      {78, {"oi oi", "boi"}, 1, 2, "oi", "OIX"},
      {78, many, 1, 2, "oi", "OI"},                         // the window follows to the last one
      {78, many, 30, 5, "oi", "o"},
      {10, {"", "aaaa aaaa", "b"}, 1, 2, "a", "aa"},        // wraps: one by one
      {10, {"ab ab ab ab ab", "ab"}, 1, 2, "ab", "a"},      // longer than the width, shrinking
      {10, {"ab abab", "x"}, 1, 2, "ab", "abc"},            // the last of them would wrap
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " by " + c.with);
    struct End {
      Lines text;
      int32_t line, top;
      int col;
      int32_t pastLine;
      size_t pastAt;
    };
    const auto run = [&](bool ask) {
      margins(0, c.rightMargin);
      setText(c.lines);
      at(c.line, c.col);
      s.search.searchTerm = c.term;
      s.search.replaceText = c.with;
      std::string script = ask ? "Enter Enter J" : "Enter Enter N";
      for (int i = 0; ask && i < 40; ++i) script += " J";
      keys(script);
      replaceDialog(s);
      return End{text(), s.view.curLine, s.view.topLine, s.view.curCol, s.search.matchPastWindowLine,
                 s.search.matchPastWindowAt};
    };
    const End one = run(true), all = run(false);
    EXPECT_EQ(all.text, one.text);
    EXPECT_EQ(all.line, one.line);
    EXPECT_EQ(all.col, one.col);
    EXPECT_EQ(all.top, one.top);
    EXPECT_EQ(all.pastLine, one.pastLine);
    EXPECT_EQ(all.pastAt, one.pastAt);
    EXPECT_TRUE(s.text.modified());
  }
}

TEST_F(BlockCommandTest, ReplaceStopsWhenTheTextIsFull) {
  margins(0, 10);
  // Four lines in a text of four: the second replacement would need a line.
  setText({"", "ab ab ab", "", "x"}, 4);
  at(1, 2);
  s.search.searchTerm = "ab";
  s.search.replaceText = "abcd";
  keys("Enter Enter N Enter");
  replaceDialog(s);
  EXPECT_EQ(text(), (Lines{"", "abcd ab ab", "", "x"}));
  EXPECT_EQ(backend.beeps, 1);
  EXPECT_TRUE(s.text.modified());
}

TEST_F(BlockCommandTest, DeleteToLineEndAndMarkerBeyondTheText) {
  setText({"Haus am See", "b"});
  at(1, 7);
  deleteToLineEnd(s);
  EXPECT_EQ(s.text.line(1), "Haus ");
  at(1, 2);
  deleteToLineEnd(s);
  EXPECT_EQ(s.text.line(1), "");
  s.text.setMarker(5, 9);
  EXPECT_TRUE(jumpToMarker(s, 5));
  EXPECT_EQ(s.view.curLine, 2);
  EXPECT_FALSE(jumpToMarker(s, 6));
}

}  // namespace
}  // namespace orv

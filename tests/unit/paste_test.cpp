// Bracketed paste: the bytes between the markers as UTF-8 lines, and those
// lines put into the text at the cursor in the text's codes.
#include "edit/paste.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "platform/terminal/term_keys.h"
#include "platform/terminal/term_paste.h"

namespace orv {
namespace {

using testing_editor::EditorTest;
using testing_editor::Lines;

TEST(PasteDecoding, LineEndsControlsAndCharactersWithoutCp437Form) {
  struct Case {
    const char* name;
    std::string utf8;
    Lines lines;
    int unmapped;
  };
  const std::vector<Case> cases = {
      {"CR LF, LF and CR each end one line", "a\r\nb\nc\rd", {"a", "b", "c", "d"}, 0},
      {"a last line end leaves an empty line", "a\r\n", {"a", ""}, 0},
      {"empty lines stay", "a\n\n\r\n\r\rb", {"a", "", "", "", "", "b"}, 0},
      {"umlauts, sharp s and section sign", "Grüße § ÄÖÜ", {"Grüße § ÄÖÜ"}, 0},
      {"characters beyond CP437 stay for the document to take", "a☃b€c„d“", {"a☃b€c„d“"}, 0},
      {"broken UTF-8", std::string("a\xC3(b\xFF"), {"a?(b?"}, 2},
      {"tab to the next multiple of eight", "ab\tc\t\td", {"ab      c               d"}, 0},
      {"ESC, other control codes, DEL and C1 codes are dropped",
       std::string("a\x1bx\x19\x07\x7f\xC2\x85z", 10), {"axz"}, 0},
  };
  for (const Case& c : cases) {
    const PastedText got = term::decodePastedText(c.utf8);
    EXPECT_EQ(got.lines, c.lines) << c.name;
    EXPECT_EQ(got.unmapped, c.unmapped) << c.name;
  }
}

TEST(PasteDecoding, CollectorFindsTheEndMarkerAcrossReads) {
  const std::string stream = std::string("Zeile 1\r\nZeile 2") + std::string(term::kPasteEnd) + "xy";
  // Small pieces cut the end marker at different places; the full size delivers text, marker and
  // rest in a single call.
  for (size_t piece : {size_t{1}, size_t{3}, size_t{5}, stream.size()}) {
    term::PasteCollector c;
    bool done = false;
    for (size_t at = 0; at < stream.size(); at += piece) {
      // Once feed() has reported the end, done() must agree before more bytes go in. With one-byte
      // pieces "x" and "y" arrive after the end and must still collect in rest().
      ASSERT_FALSE(done && !c.done());
      done = c.feed(stream.data() + at, std::min(piece, stream.size() - at));
    }
    EXPECT_TRUE(c.done()) << piece;
    EXPECT_EQ(c.text(), "Zeile 1\r\nZeile 2") << piece;
    EXPECT_EQ(c.rest(), "xy") << piece;
  }
  // While the marker is incomplete its bytes still count as text, so input that stops there loses
  // nothing.
  term::PasteCollector open;
  EXPECT_FALSE(open.feed("\x1b[201", 5));
  EXPECT_EQ(open.text(), "\x1b[201");
}

// Keys typed right behind a paste are read past curses with it.
TEST(PasteDecoding, BytesBehindThePasteBecomeKeys) {
  // ESC has several roles here: it opens the F1 and Ctrl-Right sequences, turns the following "x"
  // into a two-byte key with a leading zero, and stands alone as the last byte.
  const std::vector<KeyEvent> keys = term::decodeBytes("\x1bOPa\xc3\xa4\x1bx\x1b[1;5C\r\x1b");
  const std::vector<KeyEvent> want = {term::functionKey(1), KeyEvent{"a"}, KeyEvent{"\x84"},
                                      KeyEvent{std::string{'\0', 45}}, term::navKey(term::NavKey::Right, term::kModCtrl),
                                      KeyEvent{"\r"}, KeyEvent{"\x1b"}};
  EXPECT_EQ(keys, want);
}

class PasteTest : public EditorTest<> {
 protected:
  void SetUp() override {
    plentyOfMemory();
    s.configRead = true;
    margins(0, 30);
    statusRows(true);
    plainRuler();
    mainScreenColours(7);
    s.insertMode = true;
  }
  bool screenShows(const std::string& cp437) const {
    for (int row = 1; row <= 25; ++row)
      if (machine.screen.rowText(row).find(cp437) != std::string::npos) return true;
    return false;
  }
  // Skips the decoder, so the count is taken as given and not derived from the question marks in
  // the lines.
  void paste(const Lines& lines, int unmapped = 0) {
    PastedText t;
    t.lines = lines;
    t.unmapped = unmapped;
    insertPastedText(s, t);
  }
};

TEST_F(PasteTest, GoesInAtTheCursorAndTheCursorEndsBehindIt) {
  struct Case {
    const char* name;
    Lines pasted;
    Lines text;
    int32_t line;
    int col;
  };
  // "vorher nachher" with the cursor on the n of nachher (column 9).
  const std::vector<Case> cases = {
      {"one line into the line", {"da "}, {"vorher da nachher"}, 1, 12},
      {"two lines", {"eins", "zwei "}, {"vorher eins", "zwei nachher"}, 2, 7},
      {"ending with a line end", {"eins", ""}, {"vorher eins", "nachher"}, 2, 2},
      {"only line ends", {"", "", ""}, {"vorher ", "", "nachher"}, 3, 2},
      {"too long for the margins: broken as after loading",
       {"eins zwei drei vier fuenf sechs sieben acht "},
       {"vorher eins zwei drei vier", "fuenf sechs sieben acht", "nachher"}, 3, 2},
  };
  for (const Case& c : cases) {
    setText({"vorher nachher", "unten"});
    at(1, 9);
    s.text.setModified(false);
    paste(c.pasted);
    Lines want = c.text;
    want.push_back("unten");
    EXPECT_EQ(text(), want) << c.name;
    EXPECT_EQ(s.view.curLine, c.line) << c.name;
    EXPECT_EQ(s.view.curCol, c.col) << c.name;
    EXPECT_EQ(cursorRow(s), s.rows.firstText + c.line - 1) << c.name;
    EXPECT_TRUE(s.text.modified()) << c.name;
  }
}

TEST_F(PasteTest, CursorPastTheLineEndFillsWithBlanksAndBlockMovesDown) {
  setText({"kurz", "Block"});
  s.text.setBlock(2, 2);
  at(1, 8);
  paste({"weit", "neu"});
  EXPECT_EQ(text(), (Lines{"kurz  weit", "neu", "Block"}));
  EXPECT_EQ(s.text.blockStart(), 3);
  EXPECT_EQ(s.text.blockEnd(), 3);
}

TEST_F(PasteTest, WindowFollowsToTheEndOfALongPaste) {
  setText({""});
  at(1, 2);
  Lines many(50, "Zeile");
  paste(many);
  EXPECT_EQ(s.text.lineCount(), 50);
  EXPECT_EQ(s.view.curLine, 50);
  EXPECT_EQ(cursorRow(s), s.rows.lastText);
  EXPECT_EQ(s.view.topLine, 50 - (s.rows.lastText - s.rows.firstText));
}

TEST_F(PasteTest, PasteThatDoesNotFitIsRefusedWhole) {
  setText({"a", "b"}, 10);
  at(1, 2);
  // The box waits for a key; the script's end stops the wait there.
  EXPECT_THROW(paste(Lines(12, "x")), ScriptFinished);
  EXPECT_TRUE(screenShows("Der Text ist zu lang"));
  EXPECT_EQ(text(), (Lines{"a", "b"}));
}

TEST_F(PasteTest, CharactersWithoutFormAreCountedInAMessage) {
  setText({""});
  at(1, 2);
  dialogColours();
  // One "?" stands for a byte that was no UTF-8; € and ☃ have no CP437 code.
  EXPECT_THROW(paste({"a☃b€c?"}, 1), ScriptFinished);
  EXPECT_TRUE(screenShows(" 3 Zeichen ohne CP437-Form als \"?\" eingef\x81gt  -- Taste dr\x81" "cken -- "));
  EXPECT_EQ(text(), (Lines{"a?b?c?"}));
}

// A UTF-8 text whose code page is full takes what already has a code; a
// new character comes as "?", and the message says why: the text has room
// for no further different characters (it has nothing to do with CP437).
TEST_F(PasteTest, Utf8TextWithItsCodePageFullSaysSo) {
  setText({""});
  at(1, 2);
  dialogColours();
  s.text.charset().useUnicode();
  ASSERT_EQ(s.text.charset().codeFor(U'ä'), std::optional<uint8_t>(0x84));
  for (char32_t ch = U'\u4E00'; s.text.charset().codeFor(ch); ++ch) {
  }
  // € and ☃ find no code; the "?" stands for a byte that was no UTF-8 and
  // the replacement character is the text's own for kept bytes: all four
  // counted, and the full page named.
  EXPECT_THROW(paste({"ä€x\uFFFD☃\u4E00?"}, 1), ScriptFinished);
  EXPECT_TRUE(screenShows(" Der Text hat keinen Platz f\x81r weitere verschiedene Zeichen:"));
  EXPECT_TRUE(screenShows(" 4 Zeichen als \"?\" eingef\x81gt  -- Taste dr\x81" "cken -- "));
  EXPECT_FALSE(screenShows("CP437"));
  const std::string line = s.text.lineCopy(1);
  EXPECT_EQ(line.substr(0, 5), "\x84?x??");
  EXPECT_EQ(s.text.charset().charOf(static_cast<uint8_t>(line[5])), U'\u4E00');
  EXPECT_EQ(line.substr(6), "?");

  // A paste with only bytes that were no UTF-8 blames nothing on the page.
  s.screen().cls();
  setText({""});
  at(1, 2);
  EXPECT_THROW(paste({"a?"}, 1), ScriptFinished);
  EXPECT_FALSE(screenShows("keinen Platz"));
}

TEST_F(PasteTest, Utf8DocumentTakesEveryCharacterInItsCodes) {
  s.text.charset().useUnicode();
  setText({""});
  at(1, 2);
  paste({"Grüße „€“ – ☃"});
  std::string saved;
  s.text.charset().appendLine(saved, s.text.line(1));
  EXPECT_EQ(saved, "Grüße „€“ – ☃");
  EXPECT_EQ(s.text.line(1).substr(0, 5), "Gr\x81\xE1" "e");  // the German letters keep their codes
  EXPECT_EQ(backend.beeps, 0);
}

// 10 000 lines must go in well within a fifth of a second in an optimised
// build; the sanitizer build of the tests is several times slower, so this
// only catches work that grows with the square of the paste.
TEST_F(PasteTest, TenThousandLinesAreQuick) {
  s.text.reset(200000);
  s.text.extendTo(1);
  margins(0, 78);
  at(1, 2);
  std::string utf8;
  for (int i = 0; i < 10000; ++i) utf8 += "Zeile " + std::to_string(i) + " mit Umlauten äöü und etwas mehr Text dazu\r\n";
  const auto start = std::chrono::steady_clock::now();
  insertPastedText(s, term::decodePastedText(utf8));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(s.text.lineCount(), 10001);
  EXPECT_LT(seconds, 2.0);
}

}  // namespace
}  // namespace orv

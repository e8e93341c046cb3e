// Characters beyond CP437 from the keyboard: which waits take them, typing
// them into a UTF-8 document and refusing them in a DOS one, the window
// and the search field showing them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/display.h"
#include "edit/editing.h"
#include "editor_fixture.h"
#include "platform/machine/cp437.h"
#include "platform/machine/keys.h"
#include "ui/key_wait.h"
#include "ui/name_field.h"

namespace orv {
namespace {

using testing_editor::EditorTest;
using testing_editor::keyStep;
using testing_editor::Lines;

const KeyCode kEuro = unicodeKey(U'€');
const KeyCode kSection = unicodeKey(U'§');
const KeyCode kPilcrow = unicodeKey(U'¶');

class UnicodeTypingTest : public EditorTest<> {
 protected:
  void SetUp() override {
    plainMainScreen();
    s.config.bellDistance = -1;
    s.insertMode = true;
  }
  void script(const std::vector<KeyCode>& keys) {
    std::vector<ScriptStep> steps;
    for (const KeyCode& k : keys) steps.push_back(keyStep(k));
    backend.setScript(steps);
  }
  void type(const std::vector<KeyCode>& keys) {
    for (const KeyCode& k : keys) typeCharacter(s, k);
  }
  // The first line as a save writes it.
  std::string saved() const {
    std::string out;
    s.text.charset().appendLine(out, s.text.line(1));
    return out;
  }
  // Cells from column col on as a terminal shows them.
  std::string cells(int row, int col, int count) const {
    std::string out;
    for (int c = col; c < col + count; ++c) {
      const char32_t g = machine.screen.video.glyph(row, c);
      out += encodeUtf8(g != 0 ? g : cp437ToUnicode(machine.screen.charAt(row, c)));
    }
    return out;
  }
  std::string shownText(int count) {
    paintChanges(s);
    return cells(s.rows.firstText, 2, count);
  }
};

TEST_F(UnicodeTypingTest, WaitsRefuseCharactersBeyondCp437UnlessTheyTakeThem) {
  // A wait that takes none: € beeps and gives nothing; § and ¶ come as
  // the CP437 keys they always were (Ctrl+U and Ctrl+T).
  script({kEuro, kSection, kPilcrow, "a"});
  EXPECT_EQ(readKey(s), "");
  EXPECT_EQ(backend.beeps, 1);
  EXPECT_EQ(readKey(s), "\x15");
  EXPECT_EQ(readKey(s), "\x14");
  EXPECT_EQ(readKey(s), "a");

  script({kEuro, kSection});
  EXPECT_EQ(readKeyPress(s, UnicodeKeys::taken).key, kEuro);
  EXPECT_EQ(readKeyPress(s, UnicodeKeys::taken).key, kSection);

  // The main loop's wait takes them for a UTF-8 document's text, but not
  // while a prefix waits for its letter, nor for a DOS document.
  const struct {
    bool utf8;
    PrefixMode prefix;
    KeyCode want;
    int beeps;
  } cases[] = {
      {true, PrefixMode::None, kEuro, 0},
      {true, PrefixMode::Search, "", 1},
      {false, PrefixMode::None, "", 1},
  };
  for (const auto& c : cases) {
    backend.beeps = 0;
    if (c.utf8) s.text.charset().useUnicode(); else s.text.charset().useCp437();
    s.prefix = c.prefix;
    script({kEuro});
    EXPECT_EQ(readKeyOrPaste(s).key, c.want) << c.utf8;
    EXPECT_EQ(backend.beeps, c.beeps) << c.utf8;
  }
  s.prefix = PrefixMode::None;
}

TEST_F(UnicodeTypingTest, Utf8DocumentTakesTypedCharactersInItsCodes) {
  s.text.charset().useUnicode();
  setText({""});
  at(1, 2);
  // CP437 keys (ü, ß, § as Ctrl+U) and characters as the terminal sends them.
  type({"5", " ", kEuro, unicodeKey(U'„'), "\x81", "\xE1", unicodeKey(U'“'), " ", unicodeKey(U'–'), " ", kSection,
        "\x15", kPilcrow});
  EXPECT_EQ(saved(), "5 €„üß“ – §§¶");
  EXPECT_EQ(s.view.curCol, 15);
  EXPECT_EQ(shownText(13), "5 €„üß“ – §§¶");
  EXPECT_EQ(s.text.line(1).substr(4, 2), "\x81\xE1");  // German letters keep their codes
  EXPECT_EQ(backend.beeps, 0);

  // Overwriting puts the character over the one at the cursor.
  s.insertMode = false;
  at(1, 2);
  type({kEuro});
  EXPECT_EQ(saved(), "€ €„üß“ – §§¶");
  EXPECT_EQ(s.text.line(1).size(), 13u);
}

TEST_F(UnicodeTypingTest, DosDocumentRefusesWhatCp437Lacks) {
  setText({"ab"});
  at(1, 3);
  EXPECT_FALSE(typeCharacter(s, kEuro));
  EXPECT_EQ(backend.beeps, 1);
  EXPECT_EQ(text(), (Lines{"ab"}));
  EXPECT_EQ(s.view.curCol, 3);
  // § has a code of its own here.
  EXPECT_TRUE(typeCharacter(s, kSection));
  EXPECT_EQ(text(), (Lines{"a\x15" "b"}));
}

TEST_F(UnicodeTypingTest, FullCodePageBeepsAndPlaceholderIsNotTyped) {
  s.text.charset().useUnicode();
  setText({"x"});
  at(1, 3);
  // U+FFFD is what bytes kept as they are show: it stands for none of them.
  EXPECT_FALSE(typeCharacter(s, unicodeKey(CharSet::kPlaceholder)));
  for (char32_t ch = 0x4E00; s.text.charset().codeFor(ch); ++ch) {
  }
  EXPECT_FALSE(typeCharacter(s, unicodeKey(U'ж')));
  EXPECT_EQ(backend.beeps, 2);
  EXPECT_EQ(text(), (Lines{"x"}));
  // ASCII always has its codes.
  EXPECT_TRUE(typeCharacter(s, "y"));
  EXPECT_EQ(saved(), "xy");
}

TEST_F(UnicodeTypingTest, WindowShowsEachCodeAsItsCharacter) {
  CharSet& cs = s.text.charset();
  cs.useUnicode();
  const char euro = static_cast<char>(*cs.codeFor(U'€'));
  const char kept = static_cast<char>(*cs.codeForKept("\xFF"));
  const char wide = static_cast<char>(*cs.codeFor(U'漢'));
  setText({std::string("f\x81r 5") + euro + " \t" + kept + wide + "\x01"});
  at(1, 2);
  // Placeholders for what a cell cannot show; a tab as in a DOS document.
  EXPECT_EQ(shownText(11), "für 5€ ○���");
  const Screen& sc = machine.screen;
  const int row = s.rows.firstText;
  EXPECT_EQ(sc.charAt(row, 7), '?');  // what readers of CP437 find there
  EXPECT_EQ(sc.video.glyph(row, 2), U'\0');  // ü stays a plain CP437 cell
  // A DOS document shows the same bytes as CP437.
  cs.useCp437();
  redrawWindow(s);
  EXPECT_EQ(cells(row, 2, 8), "für 5" + encodeUtf8(cp437ToUnicode(static_cast<uint8_t>(euro))) + " ○");
}

TEST_F(UnicodeTypingTest, SearchFieldHoldsTheDocumentsCodes) {
  CharSet& cs = s.text.charset();
  cs.useUnicode();
  const std::string before(1, static_cast<char>(*cs.codeFor(U'„')));
  script({kEuro, "\x81", unicodeKey(U'“'), "x", keys::kBackspace, keys::kEnter});
  const NameFieldResult r = nameField(s, before, 7, 6, 15, {.charset = &cs});
  std::string bytes;
  cs.appendLine(bytes, r.text);
  EXPECT_EQ(bytes, "„€ü“");
  EXPECT_EQ(cells(7, 6, 5), "„€ü“ ");
  EXPECT_EQ(backend.beeps, 0);

  // Without the document's codes (a file name), and with a DOS document's,
  // such a character beeps; ü stays its CP437 code.
  script({kEuro, "a", keys::kEnter});
  EXPECT_EQ(nameField(s, "", 7, 6, 15, {}).text, "a");
  EXPECT_EQ(backend.beeps, 1);
  cs.useCp437();
  script({kEuro, "\x81", kSection, keys::kEnter});
  EXPECT_EQ(nameField(s, "", 7, 6, 15, {.charset = &cs}).text, "\x81\x15");
  EXPECT_EQ(backend.beeps, 2);
}

}  // namespace
}  // namespace orv

#include "ui/edit_field.h"

#include <gtest/gtest.h>

#include "platform/machine/keys.h"
#include "editor_fixture.h"
#include "platform/machine/key_notation.h"

namespace orv {
namespace {

class EditFieldTest : public testing_editor::EditorTest<> {
 protected:
  void SetUp() override {
    s.text.reset(10);
    mainScreenColours(7, 14);
    s.colours.colorDialogInput = 15;
    s.colours.colorDialogBg = 4;
    s.config.keyHelp = extendedKey(59);
  }
  void script(const std::string& keys) { backend.setScript(parseKeyScript(keys)); }
  std::string cells(int row, int col, int n) { return machine.screen.rowText(row).substr(col - 1, n); }
};

TEST_F(EditFieldTest, KeysAndResults) {
  struct Case {
    int length;
    const char* allowed;
    const char* start;
    const char* keys;
    const char* value;
    bool cancelled;
  } cases[] = {
      {1, "123", "1", "5 Enter", "1", false},          // a digit outside the set is ignored
      {1, "123", "1", "3 Enter", "3", false},          // one character is replaced, not appended
      {1, "123", "1", "2 3 Enter", "3", false},
      {1, "12", "2", "Rück Enter", "", false},         // emptied: the caller decides what empty means
      {4, "1234567890", "60", "7 2 Enter", "6072", false},
      {4, "1234567890", "60", "1 2 3 Enter", "6012", false},  // full: further digits ignored
      {4, "1234567890", "60", "Rück Rück 7 2 Enter", "72", false},
      {4, "1234567890", "60", "Rück Rück Rück 5 Enter", "5", false},  // backspace on empty is harmless
      {4, "1234567890", "60", "a Leer - Hoch Links Tab Enter", "60", false},
      {4, "1234567890", "60", "Entf Enter", "", false},
      {4, "1234567890", "60", "Entf 4 Enter", "4", false},
      {3, "1234567890", "0", "1 Esc", "", true},
      {3, "1234567890", "0", "Esc", "", true},
  };
  for (const Case& c : cases) {
    script(c.keys);
    const EditFieldResult r = editField(s, 16, 48, c.length, c.start, c.allowed);
    EXPECT_EQ(r.value, c.value) << c.keys;
    EXPECT_EQ(r.cancelled, c.cancelled) << c.keys;
  }
}

TEST_F(EditFieldTest, FieldOnScreen) {
  // The field is drawn as it changes; the state just before Enter is read by
  // ending the script there.
  struct Case {
    int row, length;
    const char* start;
    const char* keys;
    const char* shown;  // length + 1 cells from the field's column
    int cursorCol;
  } cases[] = {
      {16, 4, "60", "", "60   ", 50},
      {16, 4, "60", "Rück", "6    ", 49},
      {16, 4, "1234", "Entf", "     ", 48},
      {16, 4, "12", "3 4", "1234 ", 52},  // the cursor waits behind a full field
      {9, 1, "1", "2", "2 ", 48},         // a one-character field keeps the cursor on it
  };
  for (const Case& c : cases) {
    machine.screen.color(7, 0);
    machine.screen.printAt(c.row, 48, std::string(6, ' '));
    script(c.keys);
    EXPECT_THROW(editField(s, c.row, 48, c.length, c.start, "1234567890"), ScriptFinished);
    EXPECT_EQ(cells(c.row, 48, c.length + 1), c.shown) << c.keys;
    EXPECT_EQ(machine.screen.cursor.col, c.cursorCol) << c.keys;
    EXPECT_EQ(machine.screen.cursor.row, c.row);
    EXPECT_TRUE(machine.screen.cursor.visible);
    EXPECT_EQ(machine.screen.cursor.startLine, 6);
    EXPECT_EQ(machine.screen.cursor.endLine, 7);
  }
}

TEST_F(EditFieldTest, ColoursByRow) {
  script("Enter");
  editField(s, 8, 40, 5, "1", "0123456789");
  EXPECT_EQ(machine.screen.attrAt(8, 40), makeAttr(15, 4));  // dialog input
  script("Enter");
  editField(s, 18, 48, 3, "2", "0123456789");
  EXPECT_EQ(machine.screen.attrAt(18, 48), makeAttr(14, 1));  // status line colours
}

TEST_F(EditFieldTest, EveryKeyCountsAsActivity) {
  s.lastKeyTime = 0;
  const double start = backend.steadySeconds();
  script("Warte:5 7 Enter");
  editField(s, 16, 48, 4, "", "0123456789");
  EXPECT_DOUBLE_EQ(s.lastKeyTime, start + 5);
}

}  // namespace
}  // namespace orv

/*
 * Runs a small input loop on one screen row: each pass places the cursor, waits for a key and
 * either returns, ignores the key or repaints the field. Edits go into a local copy, so the
 * caller's value stays untouched, and the colours are set again before each repaint.
 */
#include "ui/edit_field.h"

#include <algorithm>

#include "platform/machine/keys.h"
#include "ui/key_wait.h"
#include "ui/help_viewer.h"

namespace orv {

namespace {

void fieldColours(EditorState& s, int row) {
  const ColourSet& c = s.colours;
  if (row == 8)
    s.screen().color(c.colorDialogInput, c.colorDialogBg);
  else
    s.screen().color(c.colorStatus, c.colorBackground);
}

// Where the cursor waits: on the only character of a one-character field,
// else behind the value (never past the field).
int cursorColumn(int column, int length, const std::string& value) {
  if (length == 1) return column;
  return column + std::min<int>(static_cast<int>(value.size()), length);
}

}  // namespace

EditFieldResult editField(EditorState& s, int row, int column, int length, const std::string& value,
                          const std::string& allowed) {
  Screen& sc = s.screen();
  // A negative length counts as 0; cast directly it would become a huge size and cut nothing.
  std::string v = value.substr(0, static_cast<size_t>(std::max(0, length)));
  fieldColours(s, row);
  sc.printAt(row, column, v);
  sc.setCursorShape(6, 7);
  for (;;) {
    sc.locate(row, cursorColumn(column, length, v));
    sc.showCursor(true);
    const KeyCode key = waitForKey(s);
    if (!s.config.keyHelp.empty() && key == s.config.keyHelp) {
      showManual(s, s.carried.helpPath);
      fieldColours(s, row);
      sc.printAt(row, column, v);
      continue;
    }
    if (key == keys::kDelete) {
      v.clear();
      fieldColours(s, row);
      sc.printAt(row, column, std::string(static_cast<size_t>(std::max(0, length)), ' '));
      continue;
    }
    // Longer key codes are dropped here, so key[0] below is the whole key.
    if (key.size() != 1) continue;
    if (key == keys::kEnter) return {v, false};
    if (key == keys::kEsc) return {"", true};
    if (key == keys::kBackspace) {
      if (v.empty()) continue;
      v.pop_back();
      fieldColours(s, row);
      // The added blank wipes the removed character: "123" becomes "12 " on the screen.
      sc.printAt(row, column, v + " ");
      continue;
    }
    const char c = key[0];
    if (c == 0 || allowed.find(c) == std::string::npos) continue;
    // A one-character field replaces its value with the new character; a longer one that is full
    // ignores it.
    if (length == 1)
      v.assign(1, c);
    else if (static_cast<int>(v.size()) < length)
      v += c;
    else
      continue;
    fieldColours(s, row);
    sc.printAt(row, column, v);
  }
}

}  // namespace orv

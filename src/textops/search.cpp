#include "textops/search.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "core/display.h"
#include "ui/name_field.h"
#include "textops/block_case.h"
#include "textops/replace.h"
#include "ui/click_zones.h"
#include "ui/dialog_scope.h"
#include "ui/window_services.h"
#include "platform/machine/keys.h"

namespace orv {

namespace {

bool sameKey(const KeyCode& a, const KeyCode& b) {
  if (a.empty() || a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upperCaseChar(a[i]) != upperCaseChar(b[i])) return false;
  return true;
}

}  // namespace

std::optional<TextPosition> findNext(const Document& text, TextPosition from, std::string_view term) {
  if (term.empty() || from.line < 1) return std::nullopt;
  const TextBuffer::Place p = text.find(from.line, from.index, term);
  if (p.line == 0) return std::nullopt;
  return TextPosition{p.line, p.index};
}

bool searchForward(EditorState& s, const std::string& term, bool silent) {
  if (term.empty()) {
    showError(s, " Es ist kein Suchbegriff vorhanden  -- Taste dr\x81" "cken -- ");
    markWindowCovered(s);
    return false;
  }
  const std::optional<TextPosition> found = findNext(s.text, searchStart(s), term);
  if (!found) {
    if (!silent) showError(s, " Der Suchbegriff ist nicht vorhanden   -- Taste dr\x81" "cken -- ");
    return false;
  }
  moveToMatch(s, *found);
  return true;
}

TextPosition searchStart(const EditorState& s) {
  // The cursor line from one right of the cursor character, so that a
  // repeated search moves on.
  int from = std::max(s.view.curCol - s.layout.leftMargin - 1, 0);
  if (s.search.matchPastWindowLine == s.view.curLine && s.view.curCol == s.layout.rightMargin + 1)
    from = std::max(from, static_cast<int>(s.search.matchPastWindowAt) + 1);
  return {s.view.curLine, static_cast<size_t>(from)};
}

void moveToMatch(EditorState& s, TextPosition found) {
  const int32_t foundLine = found.line;
  const size_t foundAt = found.index;
  // A match below the window brings it there with the cursor on its row.
  const int row = s.view.rowInWindow();
  s.view.curCol = static_cast<int>(foundAt) + 2 + s.layout.leftMargin;
  s.view.curLine = foundLine;
  const bool pastWindow = s.view.curCol > s.layout.rightMargin + 2;
  s.search.matchPastWindowLine = pastWindow ? foundLine : 0;
  s.search.matchPastWindowAt = foundAt;
  if (s.view.curLine > s.view.bottomLine()) s.view.topLine = s.view.curLine - row;
}

void searchNext(EditorState& s) { searchForward(s, s.search.searchTerm, false); }

bool jumpToMarker(EditorState& s, int d) {
  int32_t line = s.text.marker(d);
  if (line == 0) return false;
  // Markers do not follow deletions; one behind the text means its end.
  line = std::min(line, s.text.lineCount());
  s.view.curLine = line;
  s.view.curCol = 2 + s.layout.leftMargin;
  // The marked line shows with five lines of what leads to it.
  s.view.topLine = std::max<int32_t>(1, s.view.curLine - 5);
  return true;
}

void deleteToLineEnd(EditorState& s) {
  const int keep = s.view.curCol - 2 - s.layout.leftMargin;
  s.text.keepFront(s.view.curLine, static_cast<size_t>(std::max(keep, 0)));
  s.text.setModified();
}

// The search term's box: the field in its middle row, the close box in
// its title.
constexpr Box kFindBox = messageBox(6, 47);

ClickZones findBoxZones() { return {zoneOver(kFindBox.closeBox(), keys::kEsc)}; }

void findDialog(EditorState& s) {
  NameFieldResult r;
  {
    DialogScope scope(s, ScreenContext::Search, findBoxZones());
    Screen& sc = s.screen();
    const ColourSet& c = s.colours;
    sc.color(c.colorDialogFg, c.colorDialogBg);
    drawBoxFrame(s, kFindBox);
    sc.printAt(kFindBox.top, kFindBox.closeBox().left, "[\xF0]\xC4\xC4 Ihr Suchbegriff ? ");
    std::string shown = s.search.searchTerm;
    shown.resize(47, ' ');
    sc.color(c.colorDialogInput, c.colorDialogBg);
    const int fieldRow = kFindBox.top + 1, fieldCol = kFindBox.left + 2;
    sc.printAt(fieldRow, fieldCol, shown);
    r = nameField(s, s.search.searchTerm, fieldRow, fieldCol, c.colorDialogInput, {.charset = &s.text.charset()});
  }
  repaintTextRows(s, 6);
  // Esc empties the term, like clearing the field, and searches nothing.
  s.search.searchTerm = r.text;
  if (!s.search.searchTerm.empty()) searchForward(s, s.search.searchTerm, false);
}

bool runSearchCommand(EditorState& s, const KeyCode& key) {
  Screen& sc = s.screen();
  sc.showCursor(false);
  sc.setCursorShape(6, 7);
  showPrefixIndicator(s, "Su");
  // The configured sub-keys, in the order they are tried.
  using C = EditorConfig;
  static const std::pair<KeyCode C::*, void (*)(EditorState&)> kSubKeys[] = {
      {&C::keyReplace, replaceDialog},
      {&C::keySearch, findDialog},
      {&C::keyDeleteToLineEnd, deleteToLineEnd},
  };
  bool handled = key == keys::kEsc;
  if (!handled && key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
    handled = jumpToMarker(s, key[0] - '0');
  } else if (!handled) {
    for (const auto& [configured, command] : kSubKeys) {
      if (!sameKey(s.config.*configured, key)) continue;
      command(s);
      handled = true;
      break;
    }
  }
  if (handled) showPrefixIndicator(s, "  ");
  setCursorShape(s, s.insertMode);
  return !handled;
}

}  // namespace orv

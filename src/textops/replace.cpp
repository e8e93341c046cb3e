#include "textops/replace.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/display.h"
#include "edit/editing.h"
#include "edit/undo.h"
#include "edit/word_wrap.h"
#include "ui/name_field.h"
#include "textops/search.h"
#include "ui/click_zones.h"
#include "ui/dialog_scope.h"
#include "ui/help_viewer.h"
#include "ui/progress_box.h"
#include "ui/window_services.h"
#include "platform/machine/keys.h"

namespace orv {

namespace {

// A replacement leaves the reserve free; one that shortens the line is
// charged nothing for it.
bool fitsInMemory(const EditorState& s, int64_t addedChars, int32_t addedLines) {
  return s.text.roomFor(addedLines, std::max<int64_t>(addedChars, 0), Document::Keep::reserve);
}

void placeCursor(EditorState& s, TextPosition p) {
  s.view.curLine = p.line;
  s.view.curCol = static_cast<int>(p.index) + 1 + s.layout.leftMargin;
  if (s.view.scrollDownToCursor()) redrawWindow(s);
}

constexpr Box kBox{6, 12, 52, 14};
constexpr int kModeRow = 18;
constexpr Box kModeButtons = yesNoButtons(kModeRow, 47);
constexpr int kRulerButtons = 43;

void drawReplaceWindow(EditorState& s) {
  Screen& sc = s.screen();
  sc.color(s.colours.colorDialogFg, s.colours.colorDialogBg);
  drawWindowFrame(s, kBox);
  const auto inside = [&](int row, const std::string& text) {
    std::string t = text;
    t.resize(static_cast<size_t>(kBox.width - 4), ' ');
    sc.printAt(row, kBox.left + 2, t);
  };
  const std::string divider = " \xC7" + std::string(static_cast<size_t>(kBox.width - 4), '\xC4') + "\xB6 ";
  inside(7, "       S U C H E N  und  E R S E T Z E N");
  sc.printAt(8, kBox.left, divider);
  inside(9, " Ihr Suchbegriff ?");
  for (int r = 10; r <= 12; ++r) inside(r, "");
  inside(13, " Ersetzen durch ?");
  for (int r = 14; r <= 16; ++r) inside(r, "");
  sc.printAt(17, kBox.left, divider);
  inside(18, "");
}

// One field of the window; the text as it was when the field is left with Esc.
NameFieldResult editText(EditorState& s, const std::string& text, int row) {
  Screen& sc = s.screen();
  std::string shown = text;
  shown.resize(46, ' ');
  sc.color(s.colours.colorDialogInput, s.colours.colorDialogBg);
  sc.printAt(row, 15, shown);
  return nameField(s, text, row, 15, s.colours.colorDialogInput, {.charset = &s.text.charset()});
}

// While the texts are edited only the close box takes clicks: a click is a
// whole answer in an entry field.
ClickZones fieldZones() { return {zoneOver(kBox.closeBox(), keys::kEsc)}; }

}  // namespace

ClickZones replaceModeZones() {
  ClickZones zones = fieldZones();
  for (ClickZone& z : yesNoButtonZones(kModeButtons)) zones.push_back(std::move(z));
  zones.push_back(helpKeyZone());
  return zones;
}
ClickZones replaceQuestionZones() {
  const auto key = [](KeyCode k) { return [k](EditorState&, int, int) { return pressOf(k); }; };
  return {zoneOnRuler(kRulerButtons, kRulerButtons + 2, key("J")),
          zoneOnRuler(kRulerButtons + 4, kRulerButtons + 6, key("N")), helpKeyZone()};
}

namespace {

// J, N or Esc; the help key shows the manual and asks again.
KeyCode askJN(EditorState& s, int row, int col, bool cursorVisible) {
  const std::vector<KeyCode> answers = {"J", "N", "j", "n", keys::kEsc, s.config.keyHelp};
  for (;;) {
    const KeyCode k = askKey(s, answers, row, col, cursorVisible);
    if (k == "J" || k == "N" || k == keys::kEsc) return k;
    showManual(s, s.carried.helpPath);
  }
}

void askOnRuler(EditorState& s) {
  Screen& sc = s.screen();
  const ColourSet& c = s.colours;
  s.ruler.markOff = true;
  sc.color(c.colorKeyLabel, c.colorFrame);
  sc.printAt(s.rows.ruler, 29, "  Ersetzen ?     /    ");
  drawYesNoButtons(s, yesNoButtons(s.rows.ruler, kRulerButtons), c.colorIndicatorFg, c.colorIndicatorBg, c.colorFrame);
}

}  // namespace

ReplaceResult replaceAtCursor(EditorState& s) {
  const std::string& term = s.search.searchTerm;
  const std::string& with = s.search.replaceText;
  const std::string line = curLineText(s);
  const size_t at = static_cast<size_t>(std::max(textIndex(s), 1) - 1);
  std::string next = line.substr(0, std::min(at, line.size()));
  next += with;
  if (at + term.size() < line.size()) next.append(line, at + term.size());
  const size_t end = at + with.size();
  const int64_t added = static_cast<int64_t>(next.size()) - static_cast<int64_t>(line.size());
  const int width = lineWidth(s);
  // Where the replaced text ends, just behind its last character.
  TextPosition resume{s.view.curLine, end};
  if (static_cast<int>(next.size()) > width && width >= 1) {
    const WrapPlan plan = planWrap(s.text, s.view.curLine, next, 0, s.text.lineCount(), width);
    if (!fitsInMemory(s, added, plan.linesNeeded))
      return ReplaceResult::TooLong;
    const WrapPlan::Place went = plan.follow(end);
    resume = {s.view.curLine + static_cast<int32_t>(went.line), went.index};
    applyWrap(s, plan);
    redrawWindow(s);
  } else {
    if (!fitsInMemory(s, added, 0)) return ReplaceResult::TooLong;
    s.text.setLine(s.view.curLine, std::move(next));
    drawTextRow(s, cursorRow(s), s.view.curLine);
  }
  s.text.setModified();
  placeCursor(s, resume);
  return ReplaceResult::Replaced;
}

namespace {

enum class LineRun { Replaced, NoneLeft, OneByOne };

// Without questions: every occurrence on the line of the next one is
// replaced at once, the new line built once and stored with one edit, and
// nothing drawn; the cursor ends where replacing them one by one leaves
// it. A line that would have to wrap, or whose replacements might not all
// fit, is left to replaceAtCursor one occurrence at a time (OneByOne).
LineRun replaceOnLine(EditorState& s, std::string& next) {
  const std::string& term = s.search.searchTerm;
  const std::string& with = s.search.replaceText;
  const std::optional<TextPosition> found = findNext(s.text, searchStart(s), term);
  if (!found) return LineRun::NoneLeft;
  const std::string_view line = s.text.line(found->line);
  next.clear();
  size_t copied = 0, last = found->index, count = 0;
  // Each search goes on behind the replaced text, so the occurrences are
  // those of the old line that do not overlap.
  for (size_t at = found->index; at != std::string_view::npos; at = line.find(term, at + term.size())) {
    next.append(line, copied, at - copied);
    next += with;
    copied = at + term.size();
    last = at;
    ++count;
  }
  next.append(line, copied);
  const int64_t grows = static_cast<int64_t>(with.size()) - static_cast<int64_t>(term.size());
  // The longest the line gets on the way: after the first replacement or
  // after the last.
  const int64_t longest = std::max(static_cast<int64_t>(line.size()) + grows, static_cast<int64_t>(next.size()));
  const int width = lineWidth(s);
  if ((width >= 1 && longest > width) || !fitsInMemory(s, grows * static_cast<int64_t>(count), 0))
    return LineRun::OneByOne;
  const size_t lastAt = static_cast<size_t>(static_cast<int64_t>(last) + grows * static_cast<int64_t>(count - 1));
  s.text.setLine(found->line, next);
  s.text.setModified();
  moveToMatch(s, {found->line, lastAt});
  placeCursor(s, {found->line, lastAt + with.size()});
  return LineRun::Replaced;
}

}  // namespace

void replaceDialog(EditorState& s) {
  SearchState& st = s.search;
  DialogScope scope(s, ScreenContext::ReplaceMode, fieldZones());
  const auto close = [&] {
    redrawWindow(s);
    drawFrame(s);
    s.ruler.markOff = false;
  };
  drawReplaceWindow(s);
  // Esc in a field leaves it empty, which ends the command as an emptied
  // field does; the texts keep what the fields gave back.
  st.searchTerm = editText(s, st.searchTerm, 11).text;
  if (st.searchTerm.empty()) return close();
  st.replaceText = editText(s, st.replaceText, 15).text;
  // An occurrence cannot be replaced by nothing.
  if (st.replaceText.empty()) return close();

  Screen& sc = s.screen();
  const ColourSet& c = s.colours;
  sc.color(c.colorDialogInput, c.colorDialogBg);
  sc.printAt(kModeRow, 20, "Ersetzen mit R\x81" "ckfrage ?  -   /   -");
  drawYesNoButtons(s, kModeButtons, c.colorIndicatorFg, c.colorIndicatorBg, c.colorDialogBg);
  scope.change(ScreenContext::ReplaceMode, replaceModeZones());
  const KeyCode mode = askJN(s, 1, 1, false);
  if (mode == keys::kEsc) return close();
  const bool ask = mode == "J";

  redrawWindow(s);
  drawFrame(s);
  scope.change(ScreenContext::ReplaceQuestion, replaceQuestionZones());
  bool found = false;
  bool stopped = false;
  std::string next;
  // Without questions a run over a big text shows how far it is, and Esc
  // gives back the text as it was before.
  std::optional<TextCheckpoint> before;
  std::optional<ProgressBox> progress;
  if (!ask) {
    before.emplace(s);
    progress.emplace(s, "Der Suchbegriff wird ersetzt ...", true, 64);
  }
  while (s.view.curLine <= s.text.lineCount()) {
    if (!ask) {
      if (!progress->step(s.view.curLine, s.text.lineCount())) {
        before->rollBack();
        stopped = true;
        break;
      }
      const LineRun run = replaceOnLine(s, next);
      if (run == LineRun::NoneLeft) break;
      found = true;
      if (run == LineRun::Replaced) continue;
    }
    if (!searchForward(s, st.searchTerm, true)) break;
    found = true;
    if (ask) {
      // The question stands beside the match.
      paintChanges(s);
      askOnRuler(s);
      const KeyCode answer = askJN(s, cursorRow(s), s.view.curCol, true);
      if (answer == keys::kEsc) break;
      if (answer == "N") continue;
    }
    if (replaceAtCursor(s) == ReplaceResult::TooLong) {
      showTextTooLong(s);
      break;
    }
  }
  progress.reset();
  drawFrame(s);
  if (stopped) {
    // Nothing of the run is left, neither in the text nor as a change.
  } else if (!found) {
    repaintTextRows(s, 12);
    showError(s, " Der Suchbegriff ist im Text nicht vorhanden  -- Taste dr\x81" "cken -- ");
  } else {
    s.text.setModified();
  }
  close();
}

}  // namespace orv

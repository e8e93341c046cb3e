/*
 * Runs the spelling commands and the set-up they depend on. Start-up makes or takes over one
 * SpellSession, which holds the dictionary, the personal words and the ignored words, and reads
 * the remembered switch. Both commands first get the dictionary, waiting if it is still being
 * read, and tell the user in a box when there is none. The suggestions then go from wrong word to
 * wrong word: find it, show it, ask, and either end or search on behind it. An answer changes the
 * text, the personal file or the session's ignored words.
 */
#include "spelling/spelling_commands.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/cursor_commands.h"
#include "core/display.h"
#include "core/string_helpers.h"
#include "edit/word_wrap.h"
#include "platform/disk/dos_path.h"
#include "platform/disk/files.h"
#include "platform/disk/safe_save.h"
#include "platform/machine/cp437.h"
#include "platform/machine/dos_errors.h"
#include "platform/machine/keys.h"
#include "ui/click_zones.h"
#include "ui/dialog_scope.h"
#include "ui/key_wait.h"
#include "ui/runtime_errors.h"
#include "ui/window_services.h"

namespace orv {

namespace {

// The directory of the help file serves as the program directory, so the personal dictionary and
// the switch file are looked for and written there.
std::string programFile(const EditorState& s, const char* name) {
  return joinDosPath(dosDirectoryOf(s.carried.helpPath), name);
}

// The lines of a UTF-8 file, without their ends and blanks around them.
std::vector<std::string> wordLines(const std::string& bytes) {
  // A last line without a line end still counts: end becomes the size, and the next at lies past
  // it, which ends the loop.
  std::vector<std::string> words;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string w = trim(bytes.substr(at, end - at));
    // The first trim stops at a CR, so blanks before it survive until the second: "Wort \r"
    // becomes "Wort " and then "Wort".
    if (!w.empty() && w.back() == '\r') w = trim(w.substr(0, w.size() - 1));
    if (!w.empty()) words.push_back(w);
    at = end + 1;
  }
  return words;
}

// Adds the file's words to session.personal. When reading fails the set stays as it is and nothing
// is reported.
void readPersonalDictionary(EditorState& s, SpellSession& session) {
  std::string bytes;
  {
    // No file yet is no dictionary yet.
    ErrorsSuppressed quiet(s);
    if (readFileBytes(s.machine.drives, programFile(s, kPersonalDictionary), bytes, kSettingsFileBytes) != 0) return;
  }
  for (std::string& w : wordLines(bytes)) session.personal.insert(std::move(w));
}

// The switch as the program directory remembers it: on unless it says AUS.
bool rememberedOn(EditorState& s) {
  std::vector<std::string> lines;
  ErrorsSuppressed quiet(s);
  // A missing, unreadable or empty file means on, so the marks work before the switch was ever
  // used.
  if (readTextLines(s.machine.drives, programFile(s, kSpellSwitchFile), lines) != 0 || lines.empty()) return true;
  std::string word = trim(lines[0]);
  // Capitals make "aus" count as well as "AUS"; any other word leaves the marks on.
  for (char& c : word) c = upperCp437(c);
  return word != "AUS";
}

// A box over the window that waits for a key: the window shows through
// again when it closes.
void tellInBox(EditorState& s, const std::string& text) {
  // Pending changes are painted first, so the box opens over an up-to-date window.
  paintChanges(s);
  const Box box = messageBox(17, static_cast<int>(text.size()));
  DialogScope scope(s, ScreenContext::Spelling, {zoneOver(box, keys::kEsc)}, rowsOf(box));
  showMessage(s, text, " Rechtschreibung ", s.colours.colorDialogFg, s.colours.colorDialogBg, box.top);
  waitForKey(s);
}

// Why there are no marks, in the words of the user: switched off in the
// configuration, or no dictionary (or no module to read it) installed.
void tellNoDictionary(EditorState& s) {
  // The conditional yields a temporary, which the reference keeps alive to the end of the
  // function. Without a session the name is empty, which gives the same message as a language
  // configured as "".
  const std::string& language = s.spelling.session ? s.spelling.session->language() : std::string();
  if (language.empty()) {
    tellInBox(s, " Rechtschreibung in ORVELLED.CFG ausgeschaltet  -- Taste dr\x81" "cken -- ");
    return;
  }
  std::string name = language;
  // The user sees the language with a hyphen: "de_AT" is shown as "de-AT".
  std::replace(name.begin(), name.end(), '_', '-');
  tellInBox(s, " Kein W\x94rterbuch f\x81r " + name + " installiert  -- Taste dr\x81" "cken -- ");
}

// The dictionary, read now if it is still being read; nullptr without one.
SpellChecker* dictionary(EditorState& s) {
  // Start-up calls start() only when the marks are on, so it is called here too: the suggestions
  // work with the marks off. The wait blocks until the reading has ended; only then is checker()
  // asked.
  if (!s.spelling.session) return nullptr;
  s.spelling.session->start();
  s.spelling.session->waitForDictionary();
  return s.spelling.session->checker();
}

// --- The word under question

struct FoundWord {
  int32_t line = 0;
  WordCheck check;
};

// The first wrong word that ends at index or behind it, from line n on; a
// word broken over two lines is found by its first part.
std::optional<FoundWord> nextWrongWord(EditorState& s, int32_t n, size_t index) {
  // The index counts for the first line only; the loop sets it to 0 for each line after it.
  // Because the end of a word may equal the index, a cursor directly behind "abc" (from 0, to 3,
  // index 3) still finds it. Second parts are passed over, since the first part stands for the
  // whole word.
  SpellSession& session = *s.spelling.session;
  for (; n <= s.text.lineCount(); ++n, index = 0)
    for (WordCheck& w : wordChecks(s.text, n, SIZE_MAX))
      if (w.part != WordCheck::Part::second && w.word.to >= index && !session.judge(w) && !session.accepted(w.text))
        return FoundWord{n, std::move(w)};
  return std::nullopt;
}

// The cursor to the word's first letter, with the window over it.
void showWord(EditorState& s, const FoundWord& f) {
  View& v = s.view;
  v.curLine = f.line;
  // Text index 0 lies in column 2 when the left margin is 0, hence the 2 added to the index.
  v.curCol = static_cast<int>(f.check.word.from) + 2 + s.layout.leftMargin;
  if (v.curLine < v.topLine || v.curLine > v.bottomLine()) v.topLine = std::max<int32_t>(1, v.curLine - 5);
  keepCursorOnScreen(s);
  paintChanges(s);
  s.screen().locate(cursorRow(s), v.curCol);
}

// --- The dialog

constexpr int kBoxWidth = 52;
// Rows from the top: 0 frame, 1 the word, 2 divider, 3 to 6 suggestions, 7 divider, 8 and 9 the
// commands, 10 frame. The part functions and drawSuggestions count on this layout.
constexpr int kBoxHeight = 11;
// Two columns of four, chosen with the keys 1 to 8. A ninth would start a third column at 51, in a
// box only 52 wide.
constexpr int kMost = 8;
constexpr int kSuggestionWidth = 22;

// Below the word's row when it is in the upper half of the screen, else
// above it, so that the word stays in sight.
Box suggestionBox(int wordRow) {
  // The clamp keeps the box in rows 2 to 23 without covering the word: row 12 asks for top 14 and
  // gets 13, row 13 asks for 1 and gets 2, where the box ends in row 12.
  const int top = wordRow <= 12 ? wordRow + 2 : wordRow - 1 - kBoxHeight;
  return {std::clamp(top, 2, 24 - kBoxHeight), 15, kBoxWidth, kBoxHeight};
}

// Fills the left column downwards first: k = 5 gives row 4 and column 27.
Box suggestionPart(const Box& box, int k) {
  return box.part(3 + k % 4, 3 + (k / 4) * (kSuggestionWidth + 2), kSuggestionWidth);
}
Box addPart(const Box& box) { return box.part(8, 3, 26); }
Box ignorePart(const Box& box) { return box.part(8, 29, 20); }
Box nextPart(const Box& box) { return box.part(9, 3, 26); }
Box closePart(const Box& box) { return box.part(9, 29, 20); }

// Clicks are turned into the keys askAboutWord waits for, so mouse and keyboard share one path.
// The places come from the same part functions that drawSuggestions prints with, which keeps
// labels and zones together.
ClickZones suggestionZones(const Box& box, int count) {
  ClickZones zones = {zoneOver(box.closeBox(), keys::kEsc)};
  for (int k = 0; k < count; ++k) zones.push_back(zoneOver(suggestionPart(box, k), KeyCode(1, static_cast<char>('1' + k))));
  zones.push_back(zoneOver(addPart(box), KeyCode(1, 'A')));
  zones.push_back(zoneOver(ignorePart(box), KeyCode(1, 'I')));
  // The key is looked up when the click comes, from the configuration of that moment.
  zones.push_back(zoneOver(nextPart(box), [](EditorState& st, int, int) { return pressOf(st.config.keySpellSuggest); }));
  zones.push_back(zoneOver(closePart(box), keys::kEsc));
  return zones;
}

// Gives exactly width characters, padded with blanks or cut with "..." at the end. The width must
// be at least 3, or the subtraction wraps round.
std::string fitted(std::string text, size_t width) {
  if (text.size() > width) text = text.substr(0, width - 3) + "...";
  text.resize(width, ' ');
  return text;
}

void drawSuggestions(EditorState& s, const Box& box, const std::string& word,
                     const std::vector<std::string>& suggestions) {
  Screen& sc = s.screen();
  const ColourSet& c = s.colours;
  const size_t inside = static_cast<size_t>(kBoxWidth - 4);
  sc.color(c.colorDialogFg, c.colorDialogBg);
  drawWindowFrame(s, box);
  sc.printAt(box.top, box.closeBox().left, "[\xF0]");
  sc.printAt(box.top, box.left + 18, " Rechtschreibung ");
  // Blanks the inside before any text is printed; the dividers and labels have to come after it.
  for (int r = 1; r < kBoxHeight - 1; ++r) sc.printAt(box.top + r, box.left + 2, std::string(inside, ' '));
  const std::string divider = " \xC7" + std::string(inside, '\xC4') + "\xB6 ";
  sc.printAt(box.top + 2, box.left, divider);
  sc.printAt(box.top + 7, box.left, divider);
  const std::string shown = utf8ToCp437(word);
  sc.printAt(box.top + 1, box.left + 3, "Nicht im W\x94rterbuch:");
  sc.color(c.colorDialogInput, c.colorDialogBg);
  sc.printAt(box.top + 1, box.left + 25, fitted(shown, inside - 24));
  if (suggestions.empty()) {
    sc.color(c.colorDialogFg, c.colorDialogBg);
    sc.printAt(box.top + 3, box.left + 3, "Keine Vorschl\x84ge");
  }
  for (size_t k = 0; k < suggestions.size(); ++k) {
    const Box at = suggestionPart(box, static_cast<int>(k));
    sc.color(c.colorHotKey, c.colorDialogBg);
    sc.printAt(at.top, at.left, std::string(1, static_cast<char>('1' + k)));
    sc.color(c.colorDialogFg, c.colorDialogBg);
    sc.printAt(at.top, at.left + 2, fitted(utf8ToCp437(suggestions[k]), kSuggestionWidth - 2));
  }
  // A copy of the configured key goes into the call, so the setting itself stays untouched. If it
  // is empty afterwards, the label for the next word is left out.
  KeyCode next = s.config.keySpellSuggest;
  renderKeyName(sc, next, 0, 66);
  const auto keyLabel = [&](const Box& part, const std::string& key, const std::string& label) {
    sc.color(c.colorHotKey, c.colorDialogBg);
    sc.printAt(part.top, part.left, key);
    sc.color(c.colorDialogFg, c.colorDialogBg);
    sc.printAt(part.top, part.left + static_cast<int>(key.size()) + 1, label);
  };
  keyLabel(addPart(box), "A", "ins eigene W\x94rterbuch");
  keyLabel(ignorePart(box), "I", "ignorieren");
  if (!next.empty()) keyLabel(nextPart(box), next, "n\x84" "chstes Wort");
  keyLabel(closePart(box), "Esc", "schlie\xE1" "en");
  sc.showCursor(false);
}

// Suggestions a text can take: in a DOS document only those with CP437
// forms; none that is only a piece ("-mail").
std::vector<std::string> usableSuggestions(SpellChecker& sc, const std::string& word, const CharSet& cs) {
  // Twice as many are asked for as are shown, so that those dropped by the filters can be made up
  // for.
  std::vector<std::string> out;
  for (const std::string& sug : sc.suggest(word, kMost * 2)) {
    if (sug.empty() || sug.front() == '-' || sug == word) continue;
    // A suggestion that does not survive the way to CP437 and back contains a character the
    // document cannot hold.
    if (!cs.isUnicode() && cp437ToUtf8(utf8ToCp437(sug)) != sug) continue;
    out.push_back(sug);
    if (static_cast<int>(out.size()) == kMost) break;
  }
  return out;
}

// The word replaced by the suggestion, wrapped where the line gets too long;
// the cursor behind it.
void replaceWord(EditorState& s, const FoundWord& f, const std::string& suggestion) {
  // The lengths that follow count the document's codes, not UTF-8 bytes. With "Das ist ein Feler
  // hier", from is 12 and to is 17; "Fehler" has 6 codes, so end is 18 and added is 1.
  const std::string codes = s.text.charset().fromUtf8(suggestion);
  const WordSpan& w = f.check.word;
  const std::string line = s.text.lineCopy(f.line);
  // A word broken over two lines comes together on the first: its hyphen
  // and its second part (with the blanks behind it) go.
  const bool broken = f.check.part == WordCheck::Part::first;
  // For a broken word the rest of the line is dropped, as it holds only the hyphen.
  std::string next = line.substr(0, w.from) + codes + (broken ? std::string() : line.substr(w.to));
  const size_t end = w.from + codes.size();
  const int64_t added = static_cast<int64_t>(next.size()) - static_cast<int64_t>(line.size());
  if (broken) {
    const std::string following = s.text.lineCopy(f.line + 1);
    // The second part is removed before the wrap is planned, because planWrap reads the lines
    // below from the text. A line with nothing left behind the part is deleted altogether.
    size_t cut = f.check.rest.to;
    while (cut < following.size() && following[cut] == ' ') ++cut;
    if (cut == following.size())
      s.text.deleteLines(f.line + 1, 1);
    else
      s.text.setLine(f.line + 1, following.substr(cut));
  }
  const int width = lineWidth(s);
  int32_t endLine = f.line;
  size_t endIndex = end;
  // A line of exactly the width still fits. Only a longer one is wrapped, and the plan may then
  // move words into the lines below.
  if (static_cast<int>(next.size()) > width && width >= 1) {
    const WrapPlan plan = planWrap(s.text, f.line, next, 0, s.text.lineCount(), width);
    // Room is reserved before the wrap is applied. A shorter word makes added negative, which
    // counts as no extra room.
    if (!s.text.roomFor(plan.linesNeeded, std::max<int64_t>(added, 0), Document::Keep::reserve)) {
      reportRuntimeError(s, kOutOfMemory);
      return;
    }
    // The end of the word may have moved in the wrap: the plan tells its new line, counted from
    // f.line, and its index there, so the cursor still lands behind the word.
    const WrapPlan::Place went = plan.follow(end);
    endLine = f.line + static_cast<int32_t>(went.line);
    endIndex = went.index;
    applyWrap(s, plan);
  } else {
    if (!s.text.roomFor(0, std::max<int64_t>(added, 0), Document::Keep::reserve)) {
      reportRuntimeError(s, kOutOfMemory);
      return;
    }
    s.text.setLine(f.line, next);
  }
  s.text.setModified();
  s.view.curLine = endLine;
  s.view.curCol = static_cast<int>(endIndex) + 2 + s.layout.leftMargin;
  s.view.scrollDownToCursor();
}

// The word goes into ORVELLED.WRT, behind the words there.
void addToPersonalDictionary(EditorState& s, const std::string& word) {
  SpellSession& session = *s.spelling.session;
  const std::string path = programFile(s, kPersonalDictionary);
  std::string bytes;
  {
    ErrorsSuppressed quiet(s);
    if (readFileBytes(s.machine.drives, path, bytes, kSettingsFileBytes) != 0) bytes.clear();
  }
  // A last line without its end would otherwise run together with the new word.
  if (!bytes.empty() && bytes.back() != '\n') bytes += '\n';
  bytes += word + "\n";
  // The session learns the word only once it is saved; after a failed save it remains unknown.
  if (failed(s, safeSave(s.machine.drives, path, bytes))) return;
  session.personal.insert(word);
}

// Closed stands for every end of the dialog except the wish for the next word: Esc, a replacement,
// a word added or ignored.
enum class Answer { closed, next };

// One word in the dialog; next: the user asked for the word after it.
Answer askAboutWord(EditorState& s, const FoundWord& f, SpellChecker& sc) {
  // The word is shown before the box is placed, since showing it may scroll and so change the
  // cursor row that suggestionBox works from.
  const std::string& word = f.check.text;
  const std::vector<std::string> suggestions = usableSuggestions(sc, word, s.text.charset());
  showWord(s, f);
  const Box box = suggestionBox(cursorRow(s));
  DialogScope scope(s, ScreenContext::Spelling, suggestionZones(box, static_cast<int>(suggestions.size())),
                    rowsOf(box));
  drawSuggestions(s, box, word, suggestions);
  for (;;) {
    const KeyCode key = waitForKey(s);
    if (key == keys::kEsc) return Answer::closed;
    if (!s.config.keySpellSuggest.empty() && key == s.config.keySpellSuggest) return Answer::next;
    // Special keys have longer codes than one character and are passed over, as is every key
    // without a meaning here.
    if (key.size() != 1) continue;
    const char ch = upperCp437(key[0]);
    // The upper limit follows the number of suggestions: with three, only 1 to 3 count, and with
    // none no digit does.
    if (ch >= '1' && ch < '1' + static_cast<int>(suggestions.size())) {
      replaceWord(s, f, suggestions[static_cast<size_t>(ch - '1')]);
      return Answer::closed;
    }
    if (ch == 'A' || ch == 'I') {
      if (ch == 'A')
        addToPersonalDictionary(s, word);
      else
        s.spelling.session->ignored.insert(word);
      // Verdicts on the text date from before the word was added or ignored, so they have to be
      // made anew.
      s.spelling.recheck();
      return Answer::closed;
    }
  }
}

}  // namespace

std::string spellLanguageFor(const std::optional<std::string>& configured, const std::string& locale,
                             const std::function<bool(const std::string&)>& installed) {
  // An empty configured name is returned as it stands and turns spelling off; it must not fall
  // through to the locale.
  if (configured) return *configured;
  // "de_AT.UTF-8", "de_CH": the locale's German, where it is installed.
  for (const char* variant : {"de_AT", "de_CH", "de_DE"})
    if (locale.compare(0, 5, variant) == 0 && installed(variant)) return variant;
  return "de_DE";
}

// The session is made only when s.carried has none; a later call hands the same one on, with its
// personal and ignored words, and does not read the personal file again.
void startSpelling(EditorState& s) {
  if (!s.carried.spelling) {
    std::string locale;
    // The first variable that is not empty decides, in the usual order of precedence for locales.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      locale = s.machine.getenv(name);
      if (!locale.empty()) break;
    }
    const std::string language = spellLanguageFor(
        s.config.spellLanguage, locale, [](const std::string& l) { return !SpellChecker::dictionaryPath(l).empty(); });
    s.carried.spelling = std::make_shared<SpellSession>(language);
  }
  SpellSession& session = *s.carried.spelling;
  s.spelling.session = s.carried.spelling;
  if (!session.personalRead) {
    readPersonalDictionary(s, session);
    session.personalRead = true;
  }
  s.spelling.on = !session.language().empty() && rememberedOn(s);
  if (s.spelling.on) session.start();
}

// Without a dictionary nothing is switched or saved. A failed save does not undo the switch: the
// marks keep their new state for this run.
void toggleSpellMarks(EditorState& s) {
  if (dictionary(s) == nullptr) {
    tellNoDictionary(s);
    return;
  }
  s.spelling.switchTo(!s.spelling.on);
  const int err = safeSave(s.machine.drives, programFile(s, kSpellSwitchFile), s.spelling.on ? "AN\r\n" : "AUS\r\n");
  failed(s, err);
}

void spellingSuggestions(EditorState& s) {
  SpellChecker* sc = dictionary(s);
  if (sc == nullptr) {
    tellNoDictionary(s);
    return;
  }
  int32_t line = s.view.curLine;
  // The text index counts from 1, the word positions from 0; the maximum keeps a cursor left of
  // the text at 0.
  size_t index = static_cast<size_t>(std::max(0, textIndex(s) - 1));
  for (;;) {
    const std::optional<FoundWord> f = nextWrongWord(s, line, index);
    if (!f) {
      tellInBox(s, " Bis zum Textende kein unbekanntes Wort  -- Taste dr\x81" "cken -- ");
      return;
    }
    if (askAboutWord(s, *f, *sc) == Answer::closed) return;
    // Going on from the old line is sound because askAboutWord returns next only when it has left
    // the text unchanged. One past the word's end keeps the same word from being found again.
    line = f->line;
    index = f->check.word.to + 1;
  }
}

}  // namespace orv

// Misspelt words of the text window, shown in a colour of their own. A word
// is looked up once and its verdict kept for the rest of the run; drawing a
// row only reads the verdicts, so no key waits for the dictionary. Words
// not yet judged are judged right after the key's screen went out
// (serviceSpelling), and the rows whose marks that changes are drawn again
// by the next repaint.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/document.h"
#include "core/view.h"
#include "platform/machine/background_dictionary.h"

namespace orv {

struct EditorState;

// A word of a line: its codes [from, to).
struct WordSpan {
  uint32_t from = 0, to = 0;
  bool operator==(const WordSpan&) const = default;
};

// The words of a line as a dictionary takes them: letters and digits, with
// a hyphen or a dot between two of them kept inside ("E-Mail", "z.B"), and
// a hyphen that ends a word before a blank or a comma ("Haus- und
// Hofarbeit"). An apostrophe parts words ("geht's"), as the German
// dictionaries have no such forms.
std::vector<WordSpan> wordsOf(std::string_view line, const CharSet& cs);
// The word's characters in UTF-8.
std::string wordText(std::string_view line, WordSpan w, const CharSet& cs);
// What the verdict of a word is kept under: its text, with the dot behind
// it where one follows (an abbreviation: "usw.").
std::string wordKey(std::string_view line, WordSpan w, const CharSet& cs);
// Words that are never marked: those with a digit, and capitals of up to
// four letters (abbreviations: "EDV", "USA").
bool exemptWord(std::string_view line, WordSpan w, const CharSet& cs);

// How a word of line n is judged: by its key, or, for a word broken at the
// end of a line with a hyphen ("Sil-" there, "ben" at the start of the next
// line), by its two parts together, written both ways ("Silben",
// "Sil-ben"), or as two words ("Haus-" and "und"): right when one of these
// is.
struct WordCheck {
  WordSpan word;
  std::string key, alternative;  // alternative empty: a word of its own
  std::string partKey, otherKey;  // the two parts as words of their own
  std::string text;              // what the personal dictionary is asked (UTF-8)
  // A broken word: this is its first part, and the second one is on the
  // next line at rest (or this is the second part).
  enum class Part { whole, first, second } part = Part::whole;
  WordSpan rest;
};
// The words of line n that are judged at all (none with a digit, none of
// only a few capitals), among its first most codes; the parts of a broken
// word only where the line is taken whole.
std::vector<WordCheck> wordChecks(const Document& text, int32_t n, size_t most);

// What the spelling keeps for the whole run, across new documents and
// loads: the dictionary, the verdicts, the words of the personal
// dictionary and the words ignored.
class SpellSession {
 public:
  // The language's dictionary ("de_DE"); an empty one means none
  // (switched off).
  explicit SpellSession(std::string language) : language_(std::move(language)) {}
  const std::string& language() const { return language_; }
  // Starts reading the dictionary on a thread of its own, once.
  void start() {
    if (!language_.empty()) dictionary_.start(language_);
  }
  // The dictionary, once read; nullptr while it is read or when there is none.
  SpellChecker* checker() { return dictionary_.checker(); }
  // Whether the reading is over (the dictionary there or not).
  bool settled() { return dictionary_.done(); }
  void waitForDictionary() { dictionary_.finish(); }

  // The verdict kept for a key (wordKey), if any.
  const bool* verdict(const std::string& key) const;
  // The verdict of a key, looked up now where none is kept.
  bool judge(const std::string& key);
  // The verdict of a word: right, wrong, or not known yet (judge: looked
  // up now).
  enum class Verdict { right, wrong, unknown };
  Verdict verdictOf(const WordCheck& w) const;
  bool judge(const WordCheck& w);
  // A word (its text, without a dot behind it) that the user took: in the
  // personal dictionary or ignored.
  bool accepted(const std::string& word) const { return personal.count(word) || ignored.count(word); }

  std::unordered_set<std::string> personal;  // ORVELLED.WRT
  std::unordered_set<std::string> ignored;   // "ignorieren", for this run
  bool personalRead = false;

 private:
  std::string language_;
  BackgroundDictionary dictionary_;
  std::unordered_map<std::string, bool> verdicts_;
};

// The marks of the text window: which rows show which marks, the word being
// typed (not marked until the cursor leaves it) and whether the rows must be
// compared with the verdicts again. It follows the changes of the text.
class SpellMarks : public ChangeListener {
 public:
  std::shared_ptr<SpellSession> session;
  // The user's switch (Alt+R).
  bool on = false;

  // Marks are shown: switched on and the dictionary read.
  bool active() const;
  void changed(const Change& c) override;

  // The misspelt words of line n among its first width codes and a few
  // more, as far as they are judged; a word not judged yet is not marked
  // and asks for the service.
  // shown: the marks the row shows now; a word not judged yet that
  // overlaps one of them stays marked until its verdict is in (a letter
  // typed into a misspelt word), so that no mark flickers.
  std::vector<WordSpan> misspelt(const Document& text, int32_t n, int width,
                                 const std::vector<WordSpan>* shown = nullptr) const;
  // The marks row i shows, if it was drawn for line n.
  const std::vector<WordSpan>* shownMarks(int i, int32_t n) const {
    if (i < 0 || i >= kTextRows || rows_[static_cast<size_t>(i)].line != n) return nullptr;
    return &rows_[static_cast<size_t>(i)].marks;
  }
  // Row i of the window (0 = its first) was drawn for line n with marks.
  void drawn(int i, int32_t n, std::vector<WordSpan> marks);
  // Whether row i, drawn for line n, would get other marks now (none
  // where marked is false: a line of the block).
  bool rowDiffers(int i, int32_t n, const Document& text, int width, bool marked) const;
  // The cursor stands on line n before the character at index (0 for the
  // first): a word being typed there is left
  // unmarked, a word the cursor left gets its marks.
  void followCursor(const Document& text, int32_t n, int index, int width);
  // The verdicts may have changed (a switch, a word taken): the next repaint
  // compares every row.
  void recheck() { recheck_ = true; }
  bool takeRecheck() {
    const bool r = recheck_;
    recheck_ = false;
    return r;
  }
  // Switches the marks on or off; every row is compared again.
  void switchTo(bool marksOn) {
    on = marksOn;
    recheck_ = true;
    unjudged_ = true;
  }
  // There is work for serviceSpelling: a dictionary still being read, or
  // words on the screen not judged yet.
  bool wantsService() const;
  void serviced(bool allJudged) { unjudged_ = !allJudged; }
  // The reading of the dictionary is over: with a dictionary, every row is
  // compared again.
  void noteSettled();

  // The word the cursor is typing, if any.
  struct Pending {
    int32_t line = 0;
    WordSpan word;
    bool operator==(const Pending&) const = default;
  };
  const Pending& pending() const { return pending_; }

 private:
  struct RowMarks {
    int32_t line = 0;
    std::vector<WordSpan> marks;
  };
  std::array<RowMarks, kTextRows> rows_{};
  Pending pending_;
  // The lines of small changes since the last repaint (0: none), and
  // whether a big one came.
  int32_t editedFirst_ = 0, editedLast_ = 0;
  bool bulk_ = false;
  bool recheck_ = false;
  mutable bool unjudged_ = false;
  bool settled_ = false;  // the dictionary's reading is over
  bool ready_ = false;    // and it was read
};

// The part of a line that a row of the window shows, and a little more,
// so that a word cut at the window's edge is taken whole.
std::string_view shownPart(std::string_view line, int width);

// Run after the key's screen went out: takes the dictionary once it is
// read and judges the words on the screen that have no verdict yet, for a
// few milliseconds at most (the rest at the next turn).
void serviceSpelling(EditorState& s);

}  // namespace orv

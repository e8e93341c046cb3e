// The word wrap shared by typing, joining and reflowing. A wrap is first
// planned without touching the text, so that a full text can refuse it
// before anything changes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/editor_state.h"

namespace orv {

// What a break may split a word with: the German patterns and the code
// page the line's bytes are read through. Without patterns words are
// broken at blanks only, as always.
struct WordSplit {
  const Hyphenator* patterns = nullptr;
  const CharSet* charset = nullptr;
  explicit operator bool() const { return patterns != nullptr && patterns->isOpen(); }
};
// The split of the editor's text while hyphenation is on (for text, a
// copy of it being re-broken), else none.
WordSplit wordSplitOf(const EditorState& s, const Document& text);

// Where a hyphen may go in word (a line's bytes, read through the code
// page): each i a break in front of word[i], at least 2 letters before
// and 3 behind. Punctuation around the word is left out; a word with
// anything else in it (digits) has none.
std::vector<size_t> hyphenPoints(std::string_view word, const WordSplit& split);

// Breaks an over-long line at its last blank within width + 1, or at
// width + 1 when there is none. kept is what stays on the line, carried what
// goes on to the next one (without the blank broken at).
// With utf8 a break without a blank never falls inside a UTF-8 sequence
// (for lines that hold such sequences as bytes).
// With a split, the word that does not fit is first broken at its last
// own hyphen that fits, else at its last hyphenation point that fits with
// a hyphen put behind kept.
void splitAtWidth(const std::string& line, int width, std::string& kept, std::string& carried,
                  bool utf8 = false, const WordSplit& split = {});

// Where splitAtWidth breaks: kept is line[0, keptLength), carried runs from
// carriedFrom to the end. For re-breaking without building either string.
// hyphen: the break splits a word, and a hyphen goes behind the kept part.
struct LineBreak {
  size_t keptLength = 0;
  size_t carriedFrom = 0;
  bool hyphen = false;
};
LineBreak breakAtWidth(std::string_view line, int width, bool utf8 = false, const WordSplit& split = {});
// The word that does not fit gets room characters at most on its line, a
// hyphen put in included: it breaks after its last own hyphen that leaves
// a part behind, else at its last hyphenation point in the part up to its
// first own hyphen (hyphen set). keptLength 0: no split fits.
LineBreak splitWord(std::string_view word, size_t room, const WordSplit& split);
// The kept part of a break as it stands on its line.
std::string keptPart(std::string_view line, const LineBreak& b);

struct WrapPlan {
  int32_t first = 0;               // the line the wrap starts at
  // The new text of first, first + 1, ... one after another, and where each
  // ends: a carry through thousands of lines allocates nothing per line.
  std::string text;
  std::vector<size_t> ends;
  int32_t lineCount = 0;           // lineCount afterwards
  bool emptyLineAfter = false;     // an empty line goes in behind them
  int32_t linesNeeded = 0;         // lines the text must grow by to keep everything
  // The break that ended each planned line but the last.
  std::vector<LineBreak> breaks;

  size_t lines() const { return ends.size(); }
  std::string_view line(size_t k) const {
    const size_t from = k == 0 ? 0 : ends[k - 1];
    return std::string_view(text).substr(from, ends[k] - from);
  }
  void add(std::string_view line, bool hyphen = false) {
    text += line;
    if (hyphen) text += '-';
    ends.push_back(text.size());
  }

  // Where the character at index q of the first line's planned text goes:
  // the planned line it ends on (0 for first) and its index there. An
  // index on the blank a break dropped, or just behind it, stays at the
  // end of the line before.
  struct Place {
    size_t line = 0;
    size_t index = 0;
  };
  Place follow(size_t q) const;
};

// The forward wrap from line first, whose text is firstText. Any later line
// n is read as element n + shift of buf (shift 1 while the line after first
// is still to be joined into it).
// Line n, whose text upper now is, ends with a soft hyphen that goes when
// the next line, lower, is joined to it: the two parts make the word.
bool joinsHyphenated(const Document& buf, int32_t n, std::string_view upper, std::string_view lower);

// A line that ends with a soft hyphen gives it up when the words carried
// from it join the next line: the word is whole again.
WrapPlan planWrap(const Document& buf, int32_t first, std::string firstText, int32_t shift,
                  int32_t lineCount, int width, const WordSplit& split = {});
void applyWrap(EditorState& s, const WrapPlan& plan);

// While it is typed, a word that crosses the margin is split as far as
// its first letters tell, or goes on whole when they are too few
// (wrappedWordLine). Once a blank or Enter ends it, the whole word is
// split anew where the line above has room: as if it had been typed whole.
void splitCompletedWord(EditorState& s);

// The wrap after typing, from the point where the cursor line is known to
// need it. False, with nothing changed, when the text has no room for it.
bool wrapTypedLine(EditorState& s);

}  // namespace orv

#include "core/spelling.h"

#include <algorithm>
#include <optional>

#include "core/editor_state.h"
#include "platform/machine/cp437.h"
#include "platform/machine/unicode_text.h"

namespace orv {

namespace {

bool isDigitCode(uint8_t c) { return c >= '0' && c <= '9'; }

bool isWordCode(uint8_t c, const CharSet& cs) { return isDigitCode(c) || cs.isLetterCode(c); }

uint8_t at(std::string_view line, size_t i) { return static_cast<uint8_t>(line[i]); }

// Longest time a turn judges words: a key typed meanwhile waits no longer.
constexpr double kServiceSeconds = 0.003;
// Verdicts kept at most; past that they start afresh (a text of that many
// different words is rare, and the dictionary answers again quickly).
constexpr size_t kMostVerdicts = 200000;
// A change of more lines than this is no typing (a load, a block, a paste of
// many lines): the word at the cursor is not taken as being typed.
constexpr int32_t kTypingLines = 3;

}  // namespace

std::vector<WordSpan> wordsOf(std::string_view line, const CharSet& cs) {
  std::vector<WordSpan> words;
  const size_t n = line.size();
  size_t i = 0;
  while (i < n) {
    if (!isWordCode(at(line, i), cs)) {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < n) {
      const uint8_t c = at(line, j);
      if (isWordCode(c, cs)) {
        ++j;
      } else if ((c == '-' || c == '.') && j + 1 < n && isWordCode(at(line, j + 1), cs)) {
        j += 2;
      } else {
        break;
      }
    }
    if (j + 1 < n && line[j] == '-' && (line[j + 1] == ' ' || line[j + 1] == ',')) ++j;
    words.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(j)});
    i = j;
  }
  return words;
}

std::string wordText(std::string_view line, WordSpan w, const CharSet& cs) {
  std::string out;
  out.reserve(w.to - w.from + 4);
  for (uint32_t i = w.from; i < w.to; ++i) {
    const uint8_t c = at(line, i);
    if (c < 0x80)
      out += static_cast<char>(c);
    else
      out += encodeUtf8(cs.charOf(c));
  }
  return out;
}

std::string wordKey(std::string_view line, WordSpan w, const CharSet& cs) {
  std::string key = wordText(line, w, cs);
  if (w.to < line.size() && line[w.to] == '.') key += '.';
  return key;
}

bool exemptWord(std::string_view line, WordSpan w, const CharSet& cs) {
  int letters = 0;
  bool allCapitals = true;
  for (uint32_t i = w.from; i < w.to; ++i) {
    const uint8_t c = at(line, i);
    if (isDigitCode(c)) return true;
    if (!cs.isLetterCode(c)) continue;
    ++letters;
    const char32_t ch = cs.charOf(c);
    if (upperCase(ch) != ch || lowerCase(ch) == ch) allCapitals = false;
  }
  return allCapitals && letters <= 4;
}

namespace {

// The first word of a line when the line begins with it.
std::optional<WordSpan> leadingWord(std::string_view line, const CharSet& cs) {
  if (line.empty() || !isWordCode(at(line, 0), cs)) return std::nullopt;
  const std::vector<WordSpan> w = wordsOf(line.substr(0, std::min<size_t>(line.size(), 200)), cs);
  return w.front();
}

// The last word of a line when the line ends with it and a hyphen.
std::optional<WordSpan> brokenWord(std::string_view line, const CharSet& cs) {
  if (line.size() < 2 || line.back() != '-' || !isWordCode(at(line, line.size() - 2), cs)) return std::nullopt;
  const size_t from = line.size() > 200 ? line.size() - 200 : 0;
  std::vector<WordSpan> w = wordsOf(line.substr(from), cs);
  if (w.empty()) return std::nullopt;
  WordSpan last = w.back();
  last.from += static_cast<uint32_t>(from);
  last.to += static_cast<uint32_t>(from);
  if (last.to + 1 != line.size()) return std::nullopt;
  return last;
}

}  // namespace

std::vector<WordCheck> wordChecks(const Document& doc, int32_t n, size_t most) {
  const CharSet& cs = doc.charset();
  const LineView whole = doc.line(n);
  const std::string_view text = whole.substr(0, std::min(whole.size(), most));
  const bool complete = text.size() == whole.size();
  std::vector<WordCheck> out;
  const std::vector<WordSpan> words = wordsOf(text, cs);
  // The parts of a broken word: the end of the line before and the start
  // of this one, or the end of this one and the start of the next.
  std::optional<WordSpan> before, after;
  if (n > 1 && !words.empty() && words.front().from == 0) before = brokenWord(doc.line(n - 1), cs);
  std::optional<WordSpan> restAfter;
  if (complete && n < doc.lineCount() && (after = brokenWord(whole, cs)))
    restAfter = leadingWord(doc.line(n + 1), cs);
  for (size_t k = 0; k < words.size(); ++k) {
    const WordSpan& w = words[k];
    if (exemptWord(text, w, cs)) continue;
    WordCheck c;
    c.word = w;
    const LineView prev = n > 1 ? doc.line(n - 1) : LineView();
    const LineView next = n < doc.lineCount() ? doc.line(n + 1) : LineView();
    // A part with a digit makes the other a word of its own.
    const bool second = k == 0 && before && !exemptWord(prev, *before, cs);
    const bool first = !second && k + 1 == words.size() && after && w == *after && restAfter &&
                       !exemptWord(next, *restAfter, cs);
    if (second || first) {
      const std::string own = wordText(text, w, cs);
      const std::string head = second ? wordText(prev, *before, cs) : own;
      const std::string tail = second ? own : wordText(next, *restAfter, cs);
      c.key = head + tail;
      c.alternative = head + "-" + tail;
      c.partKey = second ? wordKey(text, w, cs) : head + "-";
      c.otherKey = second ? head + "-" : wordKey(next, *restAfter, cs);
      c.text = c.key;
      c.part = second ? WordCheck::Part::second : WordCheck::Part::first;
      c.rest = second ? *before : *restAfter;
    } else {
      // A hyphen that ends the line is the word's own ("Haus-").
      c.key = after && w == *after ? wordText(text, w, cs) + "-" : wordKey(text, w, cs);
      c.text = wordText(text, w, cs);
    }
    out.push_back(std::move(c));
  }
  return out;
}

std::string_view shownPart(std::string_view line, int width) {
  // Enough to finish a word cut at the edge; a longer one is no word.
  const size_t most = static_cast<size_t>(std::max(0, width)) + 40;
  return line.substr(0, std::min(line.size(), most));
}

// --- SpellSession

const bool* SpellSession::verdict(const std::string& key) const {
  const auto it = verdicts_.find(key);
  return it == verdicts_.end() ? nullptr : &it->second;
}

bool SpellSession::judge(const std::string& key) {
  if (const bool* v = verdict(key)) return *v;
  SpellChecker* sc = checker();
  if (sc == nullptr) return true;
  // A dot behind a word may be its own (an abbreviation) or end the sentence.
  bool right = false;
  if (!key.empty() && key.back() == '.') {
    const std::string_view bare(key.data(), key.size() - 1);
    right = sc->check(bare) || sc->check(key);
  } else {
    right = sc->check(key);
  }
  if (verdicts_.size() >= kMostVerdicts) verdicts_.clear();
  verdicts_.emplace(key, right);
  return right;
}

SpellSession::Verdict SpellSession::verdictOf(const WordCheck& w) const {
  const bool* v = verdict(w.key);
  if (w.alternative.empty()) return !v ? Verdict::unknown : *v ? Verdict::right : Verdict::wrong;
  const bool* alt = verdict(w.alternative);
  const bool* part = verdict(w.partKey);
  const bool* other = verdict(w.otherKey);
  if ((v && *v) || (alt && *alt) || (part && *part && other && *other)) return Verdict::right;
  const bool partsKnown = (part && !*part) || (other && !*other) || (part && other);
  return v && alt && partsKnown ? Verdict::wrong : Verdict::unknown;
}

bool SpellSession::judge(const WordCheck& w) {
  if (judge(w.key)) return true;
  if (w.alternative.empty()) return false;
  if (judge(w.alternative)) return true;
  return judge(w.partKey) && judge(w.otherKey);
}

// --- SpellMarks

bool SpellMarks::active() const { return on && ready_; }

void SpellMarks::changed(const Change& c) {
  if (c.inserted > kTypingLines || c.removed > kTypingLines) {
    // No typing: the cursor's word is judged as it stands.
    bulk_ = true;
  } else {
    const int32_t last = c.first + std::max(c.inserted, 1) - 1;
    editedFirst_ = editedFirst_ == 0 ? c.first : std::min(editedFirst_, c.first);
    editedLast_ = std::max(editedLast_, last);
  }
  // Lines that moved take the typed word's line number with them.
  if (pending_.line != 0 && c.removed != c.inserted && pending_.line >= c.first) {
    pending_ = {};
    recheck_ = true;
  }
}

std::vector<WordSpan> SpellMarks::misspelt(const Document& text, int32_t n, int width,
                                           const std::vector<WordSpan>* shown) const {
  std::vector<WordSpan> marks;
  if (!active()) return marks;
  auto wasMarked = [shown](WordSpan w) {
    if (shown == nullptr) return false;
    for (const WordSpan& m : *shown)
      if (m.from < w.to && w.from < m.to) return true;
    return false;
  };
  for (const WordCheck& w : wordChecks(text, n, shownPart(text.line(n), width).size())) {
    if (pending_.line == n && pending_.word == w.word) continue;
    switch (session->verdictOf(w)) {
      case SpellSession::Verdict::right: continue;
      case SpellSession::Verdict::unknown:
        unjudged_ = true;
        if (wasMarked(w.word)) marks.push_back(w.word);
        continue;
      case SpellSession::Verdict::wrong: break;
    }
    if (!session->accepted(w.text)) marks.push_back(w.word);
  }
  return marks;
}

void SpellMarks::drawn(int i, int32_t n, std::vector<WordSpan> marks) {
  if (i < 0 || i >= kTextRows) return;
  rows_[static_cast<size_t>(i)] = {n, std::move(marks)};
}

bool SpellMarks::rowDiffers(int i, int32_t n, const Document& text, int width, bool marked) const {
  if (i < 0 || i >= kTextRows) return false;
  const RowMarks& r = rows_[static_cast<size_t>(i)];
  if (r.line != n) return true;
  return marked ? r.marks != misspelt(text, n, width, &r.marks) : !r.marks.empty();
}

void SpellMarks::followCursor(const Document& text, int32_t n, int index, int width) {
  const bool editedHere = !bulk_ && editedFirst_ != 0 && editedFirst_ <= n && n <= editedLast_;
  bulk_ = false;
  editedFirst_ = editedLast_ = 0;
  Pending next;
  if (index >= 0) {
    const auto i = static_cast<uint32_t>(index);
    if (editedHere) {
      // Typing: the cursor stands right behind the word it makes.
      for (const WordSpan& w : wordsOf(shownPart(text.line(n), width), text.charset()))
        if (w.to == i) next = {n, w};
    } else if (pending_.line == n && pending_.word.to == i) {
      next = pending_;
    }
  }
  if (next == pending_) return;
  pending_ = next;
  recheck_ = true;
}

bool SpellMarks::wantsService() const {
  if (!on || !session) return false;
  return !settled_ || unjudged_;
}

void SpellMarks::noteSettled() {
  if (settled_) return;
  settled_ = true;
  ready_ = session && session->checker() != nullptr;
  unjudged_ = ready_;
  recheck_ = ready_;
}

void serviceSpelling(EditorState& s) {
  SpellMarks& m = s.spelling;
  if (!m.wantsService()) return;
  SpellSession& session = *m.session;
  session.start();
  if (s.machine.backend.waitsForBackgroundWork()) session.waitForDictionary();
  if (!session.settled()) return;
  m.noteSettled();
  if (!m.active()) {
    // No dictionary could be read: nothing is ever marked.
    m.serviced(true);
    return;
  }
  const double until = s.machine.steadySeconds() + kServiceSeconds;
  const int width = lineWidth(s);
  bool all = true, judged = false;
  for (int32_t n = s.view.topLine; n <= s.view.bottomLine() && n <= s.text.lineCount() && all; ++n) {
    for (const WordCheck& w : wordChecks(s.text, n, shownPart(s.text.line(n), width).size())) {
      if (session.verdictOf(w) != SpellSession::Verdict::unknown) continue;
      if (s.machine.steadySeconds() > until) {
        all = false;
        break;
      }
      session.judge(w);
      judged = true;
    }
  }
  m.serviced(all);
  if (judged) m.recheck();
}

}  // namespace orv

/*
 * Translates between key events and the written tokens of key scripts, in both directions. Both
 * share one table of names, built on first use and not changed afterwards, so a printed name reads
 * back as the same key. parseKeyScript cuts a script into steps and hands whatever is not a text,
 * a wait or a mouse state to keyFromToken; printKeyScript goes the other way through keyToken. A
 * text step holds its keys joined in one string, which textKeys takes apart again. Scripts that
 * cannot be read or printed end in a std::runtime_error.
 */
#include "platform/machine/key_notation.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include "platform/machine/cp437.h"
#include "platform/machine/keys.h"
#include "platform/machine/unicode_text.h"

namespace orv {

namespace {

struct Named {
  std::string name;
  KeyEvent key;
};

// All named keys. For a key with several names the first one is the one
// printed; the later ones are accepted when reading.
const std::vector<Named>& namedKeys() {
  static const std::vector<Named> table = [] {
    std::vector<Named> t;
    auto add = [&t](std::string name, std::string code, int hotKey = 0) {
      t.push_back({std::move(name), KeyEvent{std::move(code), hotKey}});
    };
    // These stand before the Strg+ letters because keyToken takes the first match: code 8 is also
    // Strg+H, yet prints as Rück.
    add("Rück", keys::kBackspace);
    add("Tab", keys::kTab);
    add("Enter", keys::kEnter);
    add("Esc", keys::kEsc);
    add("Leer", " ");
    // The code is the letter's place in the alphabet: Strg+Y gives 'Y' - 'A' + 1 = 25.
    for (char l = 'A'; l <= 'Z'; ++l)
      add(std::string("Strg+") + l, std::string(1, static_cast<char>(l - 'A' + 1)));
    add("Strg+[", keys::kEsc);
    add("Rueck", keys::kBackspace);
    // Each kind of function key has ten scan codes in a row, so F5 is kF1 + 4 and Alt+F5 is kAltF1
    // + 4.
    for (int n = 1; n <= 10; ++n) {
      const std::string f = "F" + std::to_string(n);
      add(f, extendedKey(scan::kF1 + n - 1));
      add("Shift+" + f, extendedKey(scan::kShiftF1 + n - 1));
      add("Strg+" + f, extendedKey(scan::kCtrlF1 + n - 1));
      add("Alt+" + f, extendedKey(scan::kAltF1 + n - 1));
    }
    for (char l = 'A'; l <= 'Z'; ++l) add(std::string("Alt+") + l, extendedKey(letterScanCode(l)));
    for (int d = 1; d <= 9; ++d) add("Alt+" + std::to_string(d), extendedKey(altDigitScan(d)));
    add("Alt+0", extendedKey(altDigitScan(0)));
    const struct {
      const char* name;
      int scan;
    } plain[] = {
        {"Hoch", scan::kUp},
        {"Runter", scan::kDown},
        {"Links", scan::kLeft},
        {"Rechts", scan::kRight},
        {"Pos1", scan::kHome},
        {"Ende", scan::kEnd},
        {"Bild_hoch", scan::kPageUp},
        {"Bild_runter", scan::kPageDown},
        {"Einfg", scan::kInsert},
        {"Entf", scan::kDelete},
        {"Shift+Tab", scan::kShiftTab},
        {"Strg+Links", scan::kCtrlLeft},
        {"Strg+Rechts", scan::kCtrlRight},
        {"Strg+Pos1", scan::kCtrlHome},
        {"Strg+Ende", scan::kCtrlEnd},
        {"Strg+Bild_hoch", scan::kCtrlPageUp},
        {"Strg+Bild_runter", scan::kCtrlPageDown},
    };
    for (const auto& p : plain) add(p.name, extendedKey(p.scan));
    // The codes are those of Runter and Hoch; only the hot key number tells these entries apart.
    add("Shift+Runter", keys::kDown, trap::kShiftDown);
    add("Shift+Hoch", keys::kUp, trap::kShiftUp);
    // The order must follow the trap numbers: L is kCtrlAltL, A is kCtrlAltL + 4. The codes equal
    // those of Alt+L, Alt+R and so on.
    const char hotLetters[] = "LRZBA";
    for (int i = 0; i < 5; ++i)
      add(std::string("Strg+Alt+") + hotLetters[i], extendedKey(letterScanCode(hotLetters[i])),
          trap::kCtrlAltL + i);
    return t;
  }();
  return table;
}

// Folds ASCII letters only and compares all other bytes as they are: "rück" matches "Rück", "RÜCK"
// does not.
bool equalsIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

bool startsWithIgnoringAsciiCase(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && equalsIgnoringAsciiCase(s.substr(0, prefix.size()), prefix);
}

// A whole decimal number without sign, or nullopt.
std::optional<int> parseInt(const std::string& s, int lo, int hi) {
  // Six digits at most, so the value cannot overflow an int.
  if (s.empty() || s.size() > 6) return std::nullopt;
  int v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars accepts a minus sign, so "-0" would pass a range that starts at 0 without the test
  // of s[0]. The test of end turns away "12x".
  if (ec != std::errc() || end != s.data() + s.size() || s[0] == '-' || v < lo || v > hi)
    return std::nullopt;
  return v;
}

std::optional<double> parseSeconds(const std::string& s) {
  double v = 0;
  if (s.empty() || s[0] == '-' || s[0] == '+') return std::nullopt;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars also reads "inf" and "nan", which are no waiting times.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string formatSeconds(double v) {
  char buf[32];
  // Without a format, to_chars writes the shortest digits that read back as the same double: 1.5
  // gives "1.5", 2.0 gives "2".
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

// A character that stands for itself in a script: visible, and neither
// the comment sign nor the quote that opens a text.
bool printsBare(uint8_t c) {
  if (c > 32 && c < 127) return c != '#' && c != '"';
  return c >= 128 && c != 255;  // 255 is a blank that cannot be seen
}

// Does not return, so callers go on to dereference their optionals without a further test.
[[noreturn]] void fail(int line, const std::string& what, const std::string& token) {
  throw std::runtime_error("Tastenskript, Zeile " + std::to_string(line) + ": " + what + " \"" +
                           token + "\"");
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The key a character written in a script stands for: its CP437 code, or
// the character as a terminal sends it.
std::optional<KeyCode> characterKey(char32_t ch) {
  if (const std::optional<uint8_t> c = unicodeToCp437(ch)) return KeyCode(1, static_cast<char>(*c));
  // Reached only without a CP437 code; below 0xA0 such a character has no key at all.
  if (ch < 0xA0 || ch > 0x10FFFF) return std::nullopt;
  return unicodeKey(ch);
}

// "U+20AC": a character as a terminal sends it, whether or not it has a
// CP437 code.
std::optional<KeyCode> codePointKey(const std::string& token) {
  // "U+" and four to six hexadecimal digits.
  if (token.size() < 6 || token.size() > 8 || (token[0] != 'U' && token[0] != 'u') || token[1] != '+')
    return std::nullopt;
  unsigned v = 0;
  const auto [end, ec] = std::from_chars(token.data() + 2, token.data() + token.size(), v, 16);
  // Surrogates (D800 to DFFF) are not characters and have no valid UTF-8 form.
  if (ec != std::errc() || end != token.data() + token.size() || v < 0xA0 || v > 0x10FFFF ||
      (v >= 0xD800 && v <= 0xDFFF))
    return std::nullopt;
  return unicodeKey(static_cast<char32_t>(v));
}

std::string codePointToken(char32_t ch) {
  char buf[16];
  // Padded to four digits, the fewest codePointKey accepts: 0xB6 becomes "U+00B6".
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(ch));
  return buf;
}

}  // namespace

// Tries the character forms first, then the names, then the numbered codes. An empty result means
// the key cannot be written, which printKeyScript turns into an exception.
std::string keyToken(const KeyEvent& key) {
  const std::string& code = key.code;
  if (const char32_t ch = unicodeOfKey(code)) {
    if (key.hotKey != 0) return {};
    // Written as itself where that reads back as this key.
    if (!unicodeToCp437(ch) && cellWidth(ch) == 1) return encodeUtf8(ch);
    // A character with a CP437 code would read back as that code, and one not exactly a cell wide
    // is not shown as itself, so both are written by number.
    return codePointToken(ch);
  }
  const bool single = code.size() == 1;
  const bool extended = code.size() == 2 && code[0] == '\0';
  if (!single && !extended) return {};
  for (const Named& n : namedKeys())
    if (n.key == key) return n.name;
  if (key.hotKey != 0) return {};  // a trap that no key combination names
  const auto c = static_cast<uint8_t>(code.back());
  if (extended) return "Code:0+" + std::to_string(c);
  // A lone 'a' prints as itself, but '#' would start a comment and so becomes "Code:35".
  if (printsBare(c)) return encodeUtf8(cp437ToUnicode(c));
  return "Code:" + std::to_string(c);
}

std::optional<KeyEvent> keyFromToken(const std::string& token) {
  if (token.empty()) return std::nullopt;
  // Names are read in either case: "strg+y" means Strg+Y.
  for (const Named& n : namedKeys())
    if (equalsIgnoringAsciiCase(token, n.name)) return n.key;
  // Must be tested before "Code:", which also begins "Code:0+59" and would fail on "0+59" as a
  // number.
  if (startsWithIgnoringAsciiCase(token, "Code:0+")) {
    if (auto n = parseInt(token.substr(7), 0, 255)) return KeyEvent{extendedKey(*n), 0};
    return std::nullopt;
  }
  if (startsWithIgnoringAsciiCase(token, "Code:")) {
    if (auto n = parseInt(token.substr(5), 0, 255))
      return KeyEvent{std::string(1, static_cast<char>(*n)), 0};
    return std::nullopt;
  }
  if (std::optional<KeyCode> k = codePointKey(token)) return KeyEvent{*k, 0};
  // One character written as itself.
  size_t pos = 0;
  const std::optional<char32_t> ch = decodeUtf8(token, pos);
  // The whole token has to be one character; "ab" leaves pos at 1 and is no key.
  if (!ch || pos != token.size()) return std::nullopt;
  const std::optional<KeyCode> k = characterKey(*ch);
  if (!k || *k == " ") return std::nullopt;
  return KeyEvent{*k, 0};
}

// i is the next unread byte, and line is counted only where the loop meets a line end. Comments
// and texts therefore stop in front of '\n' and leave it to the next round.
std::vector<ScriptStep> parseKeyScript(const std::string& script) {
  std::vector<ScriptStep> steps;
  int line = 1;
  size_t i = 0;
  const size_t n = script.size();
  while (i < n) {
    const char c = script[i];
    if (c == '\n') {
      ++line;
      ++i;
      continue;
    }
    if (isBlank(c)) {
      ++i;
      continue;
    }
    if (c == '#') {
      while (i < n && script[i] != '\n') ++i;
      continue;
    }
    const size_t start = i;
    ScriptStep step;
    if (c == '"') {
      std::string utf8;
      bool closed = false;
      for (++i; i < n && script[i] != '\n'; ++i) {
        if (script[i] == '"') {
          closed = true;
          ++i;
          break;
        }
        if (script[i] == '\\') {
          // Takes the escaped character here, so that an escaped quote does not close the text.
          if (i + 1 < n && (script[i + 1] == '"' || script[i + 1] == '\\')) {
            utf8 += script[++i];
            continue;
          }
          fail(line, "unbekannte Folge mit \\ in", script.substr(start, i + 2 - start));
        }
        utf8 += script[i];
      }
      step.token = script.substr(start, i - start);
      if (!closed) fail(line, "Text ohne schließendes Anführungszeichen:", step.token);
      // A text must stand apart from the next token: "ab"Enter is refused.
      if (i < n && !isBlank(script[i]) && script[i] != '#')
        fail(line, "nach einem Text fehlt ein Leerzeichen:", script.substr(start, i + 1 - start));
      step.kind = ScriptStep::Kind::Text;
      size_t pos = 0;
      while (pos < utf8.size()) {
        const std::optional<char32_t> ch = decodeUtf8(utf8, pos);
        // A character 0 is refused because NUL opens the longer key codes that textKeys looks for.
        const std::optional<KeyCode> key = ch && *ch != 0 ? characterKey(*ch) : std::nullopt;
        if (!key) fail(line, "Zeichen, das keine Taste ist, in", step.token);
        // Keys are joined without separators: "a€" becomes 61 00 FE E2 82 AC, six bytes for two
        // keys.
        step.text += *key;
      }
      steps.push_back(std::move(step));
      continue;
    }
    while (i < n && !isBlank(script[i]) && script[i] != '#') ++i;
    step.token = script.substr(start, i - start);
    const std::string& tok = step.token;
    if (startsWithIgnoringAsciiCase(tok, "Warte:")) {
      const std::optional<double> s = parseSeconds(tok.substr(6));
      if (!s) fail(line, "ungültige Wartezeit", tok);
      step.kind = ScriptStep::Kind::Wait;
      step.seconds = *s;
    } else if (startsWithIgnoringAsciiCase(tok, "Maus:")) {
      const std::string args = tok.substr(5);
      const size_t c1 = args.find(',');
      // Stays npos when the first comma is missing, so one test covers both commas.
      const size_t c2 = c1 == std::string::npos ? c1 : args.find(',', c1 + 1);
      if (c2 == std::string::npos) fail(line, "Maus braucht Zeile,Spalte,Tasten:", tok);
      // Rows and columns count from 1: Maus:12,40,1 is row 12, column 40, which HeadlessBackend
      // turns into x 312, y 88. An extra comma ends up in the last number and makes it invalid.
      const auto r = parseInt(args.substr(0, c1), 1, 25);
      const auto col = parseInt(args.substr(c1 + 1, c2 - c1 - 1), 1, 80);
      const auto b = parseInt(args.substr(c2 + 1), 0, 7);
      if (!r || !col || !b) fail(line, "ungültige Mausangabe", tok);
      step.kind = ScriptStep::Kind::Mouse;
      step.row = *r;
      step.col = *col;
      step.buttons = *b;
    } else if (std::optional<KeyEvent> key = keyFromToken(tok)) {
      step.kind = ScriptStep::Kind::Key;
      step.key = *key;
    } else {
      fail(line, "unbekannte Taste", tok);
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

// Builds each token from the step's values, not from its stored token, so "Code:65" comes out as
// "A". Comments and line breaks are not kept; one blank separates the tokens.
std::string printKeyScript(const std::vector<ScriptStep>& steps) {
  std::string out;
  for (const ScriptStep& s : steps) {
    std::string tok;
    switch (s.kind) {
      case ScriptStep::Kind::Key:
        tok = keyToken(s.key);
        if (tok.empty()) throw std::runtime_error("Tastenskript: Taste ohne Namen");
        break;
      case ScriptStep::Kind::Text:
        tok = "\"";
        for (const KeyCode& k : textKeys(s.text)) {
          if (const char32_t ch = unicodeOfKey(k)) {
            // Inside a text this character would be read back as its CP437 code, a different key,
            // so it is refused rather than changed.
            if (unicodeToCp437(ch)) throw std::runtime_error("Tastenskript: " + codePointToken(ch) + " in einem Text");
            tok += encodeUtf8(ch);
            continue;
          }
          const auto c = static_cast<uint8_t>(k[0]);
          if (c == 0) throw std::runtime_error("Tastenskript: Zeichen 0 in einem Text");
          // Undone by the escape branch of parseKeyScript.
          if (c == '"' || c == '\\') tok += '\\';
          tok += encodeUtf8(cp437ToUnicode(c));
        }
        tok += '"';
        break;
      case ScriptStep::Kind::Wait:
        tok = "Warte:" + formatSeconds(s.seconds);
        break;
      case ScriptStep::Kind::Mouse:
        tok = "Maus:" + std::to_string(s.row) + "," + std::to_string(s.col) + "," +
              std::to_string(s.buttons);
        break;
    }
    if (!out.empty()) out += ' ';
    out += tok;
  }
  return out;
}

// Inverse of the joining in parseKeyScript. HeadlessBackend::poll uses it to deliver a text key by
// key.
std::vector<KeyCode> textKeys(const std::string& text) {
  std::vector<KeyCode> keys;
  for (size_t i = 0; i < text.size();) {
    size_t n = 1;
    // NUL 0xFE and a UTF-8 sequence: one character as a terminal sends it.
    if (text[i] == '\0' && i + 2 < text.size() && text[i + 1] == '\xFE')
      n = 2 + static_cast<size_t>(std::max(1, utf8SequenceLength(static_cast<uint8_t>(text[i + 2]))));
    // substr stops at the end of the text, so a sequence cut short gives a shorter last key.
    keys.push_back(text.substr(i, n));
    i += n;
  }
  return keys;
}

}  // namespace orv

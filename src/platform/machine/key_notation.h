// A readable notation for keys, used by key scripts of the tests and the
// benchmarks: F1, Shift+F2, Strg+Y, Alt+X, Strg+Alt+B, Shift+Runter,
// Enter, Esc, "text" ... A script parses and prints back unchanged.
//
// Tokens, separated by blanks or new lines ('#' to the end of the line is a
// comment, except inside a text):
//   F1..F10  Shift+F1..  Strg+F1..  Alt+F1..    function keys
//   Strg+A..Strg+Z        codes 1..26 (8, 9, 13 print as Rück, Tab, Enter)
//   Rück Tab Enter Esc Leer                      codes 8, 9, 13, 27, 32
//   Alt+A..Alt+Z  Alt+1..Alt+0                   0 + scan code
//   Hoch Runter Links Rechts Pos1 Ende Bild_hoch Bild_runter Einfg Entf
//   Shift+Tab  Strg+Links Strg+Rechts Strg+Pos1 Strg+Ende
//   Strg+Bild_hoch Strg+Bild_runter
//   Shift+Runter Shift+Hoch Strg+Alt+L/R/Z/B/A    the hot keys 15..21
//   j  N  ä  ...          one visible character as itself
//   €  „  ...              a character without a CP437 code, as a terminal
//                         sends it (unicodeKey)
//   U+00B6                any character as a terminal sends it (§ and ¶
//                         come so; written as themselves they are CP437
//                         codes 21 and 20, the keys Strg+U and Strg+T)
//   Code:N  Code:0+N      any one-character or extended code, N 0..255
//   "text"                types each character; \" and \\ inside; UTF-8
//                         converted to CP437, a character without a CP437
//                         code typed as a terminal sends it
//   Warte:S               advances the clock by S seconds
//   Maus:R,C,B            mouse at row R, column C with buttons B
// Names may be written in any case; printing gives the forms above.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/backend.h"
#include "platform/machine/keys.h"

namespace orv {

struct ScriptStep {
  enum class Kind { Key, Text, Wait, Mouse };
  Kind kind = Kind::Key;
  KeyEvent key;        // Kind::Key
  std::string text;    // Kind::Text: CP437, a character without a code as its unicodeKey
  double seconds = 0;  // Kind::Wait: advance the clock
  int row = 0, col = 0, buttons = 0;  // Kind::Mouse: Maus(row,col,buttons)
  std::string token;   // the token as written
};

// Name of one key event ("F1", "Strg+Y", ...); empty when it has none.
std::string keyToken(const KeyEvent& key);
// Key event for one token; nullopt when the token is not a key name.
std::optional<KeyEvent> keyFromToken(const std::string& token);

// Parses a script. Tokens are separated by blanks or new lines; '#' starts a
// comment up to the end of the line. Throws std::runtime_error on a bad token.
std::vector<ScriptStep> parseKeyScript(const std::string& script);
std::string printKeyScript(const std::vector<ScriptStep>& steps);
// The keys a text step types, one after the other.
std::vector<KeyCode> textKeys(const std::string& text);

}  // namespace orv

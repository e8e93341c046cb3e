// A readable notation for keys, used by key scripts of the tests and the
// benchmarks: F1, Shift+F2, Strg+Y, Alt+X, Strg+Alt+B, Shift+Runter,
// Enter, Esc, "text" ... A script parses and prints back unchanged.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace orv {

struct ScriptStep {
  enum class Kind { Key, Text, Wait, Mouse };
  Kind kind = Kind::Key;
  KeyEvent key;        // Kind::Key
  std::string text;    // Kind::Text, CP437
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

}  // namespace orv

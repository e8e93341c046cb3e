// The key-script notation and the terminal key decoding: a script that
// parses prints back into one that parses to the same steps; every
// character and curses code decodes without fault, and the decoder's keys
// have names in the notation or none at all.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/machine/key_notation.h"
#include "platform/terminal/term_keys.h"

using namespace orv;

namespace {

bool sameSteps(const std::vector<ScriptStep>& a, const std::vector<ScriptStep>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const ScriptStep &x = a[i], &y = b[i];
    if (x.kind != y.kind || !(x.key == y.key) || x.text != y.text || x.seconds != y.seconds || x.row != y.row ||
        x.col != y.col || x.buttons != y.buttons)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptStep> steps;
  bool parsed = true;
  try {
    steps = parseKeyScript(text);
  } catch (const std::runtime_error&) {
    parsed = false;
  }
  if (parsed) {
    std::string printed;
    try {
      printed = printKeyScript(steps);
    } catch (const std::runtime_error&) {
      printed.clear();  // a key without a name (a NUL in a text): allowed to refuse
      parsed = false;
    }
    if (parsed && !sameSteps(parseKeyScript(printed), steps)) __builtin_trap();
  }

  // Decoding: every 4 bytes are a code point, a curses code and an ESC pair.
  for (size_t i = 0; i + 4 <= size; i += 4) {
    const uint32_t v = static_cast<uint32_t>(data[i]) | static_cast<uint32_t>(data[i + 1]) << 8 |
                       static_cast<uint32_t>(data[i + 2]) << 16 | static_cast<uint32_t>(data[i + 3]) << 24;
    const std::optional<KeyEvent> key = term::decodeCharacter(static_cast<char32_t>(v % 0x110000));
    if (key && keyToken(*key).empty() && key->hotKey == 0) __builtin_trap();
    for (bool console : {false, true}) {
      if (auto k = term::cursesKey(static_cast<int>(v % 1024), console); k && k->code.empty()) __builtin_trap();
    }
    (void)term::altCharacter(static_cast<char>(data[i]));
    (void)term::ctrlAltCode(data[i + 1] % 128);
  }
  return 0;
}

#include "ui/name_field.h"

#include <algorithm>

#include "core/string_helpers.h"
#include "platform/machine/keys.h"
#include "ui/help_viewer.h"
#include "ui/key_wait.h"

namespace orv {

namespace {

constexpr uint8_t kHiddenMark = 0xF7;  // ≈ stands for each password character

// The last (width - 1) characters of the text from the start column, padded
// with blanks to the end of the field.
void drawField(EditorState& s, const std::string& text, int row, int column, int width, int colour) {
  Screen& sc = s.screen();
  const size_t shown = static_cast<size_t>(width - 1);
  std::string visible = text.size() > shown ? text.substr(text.size() - shown) : text;
  visible.resize(static_cast<size_t>(width), ' ');
  sc.color(colour, sc.bg());
  sc.printAt(row, column, visible);
}

bool isHostPath(const std::string& text) {
  return text.rfind("/", 0) == 0 || text.rfind("./", 0) == 0 || text.rfind("../", 0) == 0;
}

}  // namespace

NameFieldResult nameField(EditorState& s, const std::string& text, int row, int column, int colour,
                          NameFieldOptions options) {
  const bool fileMode = options.fileMode, selectorEnabled = static_cast<bool>(options.chooseFile);
  Screen& sc = s.screen();
  const int width = fileMode ? 65 : 47;
  std::string t = text;
  // The name as typed, beside the capitals the field shows: a file that
  // exists under the typed spelling is that file, also where another one
  // differs from it only in case (readme.md beside README.md).
  std::string typed = text;
  const auto answer = [&] {
    if (!fileMode || typed == t) return t;
    const std::string name = typed.substr(0, typed.find(';'));
    return !name.empty() && s.machine.drives.existsAsSpelled(s.machine.drives.fromUserPath(name)) ? typed : t;
  };
  for (;;) {
    sc.locate(row, column + std::min<int>(static_cast<int>(t.size()), width - 1));
    sc.showCursor(true);
    const KeyPress press = waitForPress(s);
    const KeyCode& key = press.key;
    const size_t semicolon = t.find(';');
    const bool inPassword = fileMode && semicolon != std::string::npos;

    if (!s.config.keyHelp.empty() && key == s.config.keyHelp) {
      if (selectorEnabled) {
        std::string chosen = options.chooseFile(s, t);
        if (!chosen.empty()) {
          if (chosen.back() != '\\' && chosen.find('.') == std::string::npos) chosen += '.';
          t = typed = chosen;
        }
        drawField(s, t, row, column, width, colour);
      } else {
        showManual(s, s.carried.helpPath);
      }
      continue;
    }
    if (key == keys::kEsc) return {"", true};
    // A click stands for a whole answer; one that means Enter keeps the text.
    if (press.fromMouse && key != keys::kEnter)
      return {press.pick.empty() ? key : press.pick, false};
    if (key == keys::kDelete) {
      t.clear();
      typed.clear();
      drawField(s, t, row, column, width, colour);
      continue;
    }
    if (isExtended(key) || key.size() != 1 || (fileMode && key[0] == ' ')) {
      s.machine.backend.beep();
      continue;
    }
    if (key == keys::kEnter) return {answer(), false};
    if (key == keys::kBackspace) {
      if (t.empty()) continue;
      t.pop_back();
      typed.pop_back();
      if (inPassword && selectorEnabled) {
        // The marks of the hidden part do not move with the text.
        sc.color(colour, sc.bg());
        sc.putChar(row, column + std::min<int>(static_cast<int>(t.size()), width - 1), ' ');
      } else {
        drawField(s, t, row, column, width, colour);
      }
      continue;
    }
    const char c = key[0];
    const unsigned char code = static_cast<unsigned char>(c);
    if (code < 32 && code != 21) continue;
    // Only twelve characters of a password count; more would be marks
    // that promise a protection the file does not get.
    if (inPassword && t.size() - semicolon - 1 >= 12) {
      s.machine.backend.beep();
      continue;
    }
    if (inPassword && selectorEnabled) {
      sc.color(colour, sc.bg());
      sc.putChar(row, column + std::min<int>(static_cast<int>(t.size()), width - 1), kHiddenMark);
      t += c;
      typed += c;
      continue;
    }
    // A Linux path ("/srv/texte/Brief.txt", "./notiz") is spelled as the
    // host spells it; DOS names are capitals.
    t += fileMode && !inPassword && !isHostPath(t) ? upperCp437(c) : c;
    typed += c;
    drawField(s, t, row, column, width, colour);
  }
}

}  // namespace orv

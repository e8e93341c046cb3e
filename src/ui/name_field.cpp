#include "ui/name_field.h"

#include <algorithm>
#include <optional>

#include "core/display.h"
#include "core/string_helpers.h"
#include "platform/machine/cp437.h"
#include "platform/machine/keys.h"
#include "ui/help_viewer.h"
#include "ui/key_wait.h"

namespace orv {

namespace {

constexpr uint8_t kHiddenMark = 0xF7;  // ≈ stands for each password character

// The last (width - 1) characters of the text from the start column, padded
// with blanks to the end of the field.
void drawField(EditorState& s, const std::string& text, int row, int column, int width, int colour,
               const CharSet* charset) {
  Screen& sc = s.screen();
  const size_t shown = static_cast<size_t>(width - 1);
  std::string visible = text.size() > shown ? text.substr(text.size() - shown) : text;
  visible.resize(static_cast<size_t>(width), ' ');
  sc.color(colour, sc.bg());
  if (charset != nullptr)
    printCodes(sc, row, column, visible, *charset);
  else
    sc.printAt(row, column, visible);
}

// The code a typed key adds to a text in a document's codes: a character
// beyond CP437, and in a UTF-8 document a CP437 one too, takes the code
// the document has for it. None when it has none to give.
std::optional<char> documentCode(CharSet& cs, const KeyCode& key) {
  char32_t ch = unicodeOfKey(key);
  if (ch == 0) {
    const auto c = static_cast<uint8_t>(key[0]);
    if (!cs.isUnicode() || (c >= 0x20 && c < 0x7F)) return key[0];
    ch = cp437ToUnicode(c);
  }
  // U+FFFD stands for kept bytes in the text; typed, it would match none.
  if (ch == CharSet::kPlaceholder) return std::nullopt;
  const std::optional<uint8_t> code = cs.codeFor(ch);
  if (!code) return std::nullopt;
  return static_cast<char>(*code);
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
  const bool unicode = options.charset != nullptr && options.charset->isUnicode();
  // The caller showed the text as CP437; a UTF-8 document's shows its characters.
  if (unicode) drawField(s, t, row, column, width, colour, options.charset);
  for (;;) {
    sc.locate(row, column + std::min<int>(static_cast<int>(t.size()), width - 1));
    sc.showCursor(true);
    const KeyPress press = waitForPress(s, unicode ? UnicodeKeys::taken : UnicodeKeys::refused);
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
        drawField(s, t, row, column, width, colour, options.charset);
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
      drawField(s, t, row, column, width, colour, options.charset);
      continue;
    }
    const bool character = unicodeOfKey(key) != 0;
    if (!character && (isExtended(key) || key.size() != 1 || (fileMode && key[0] == ' '))) {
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
        drawField(s, t, row, column, width, colour, options.charset);
      }
      continue;
    }
    if (!character && static_cast<unsigned char>(key[0]) < 32 && key[0] != 21) continue;
    char c = key[0];
    if (options.charset != nullptr) {
      const std::optional<char> code = documentCode(*options.charset, key);
      if (!code) {
        s.machine.backend.beep();
        continue;
      }
      c = *code;
    }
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
    drawField(s, t, row, column, width, colour, options.charset);
  }
}

}  // namespace orv

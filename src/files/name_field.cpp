#include "files/name_field.h"

#include <algorithm>

#include "platform/keys.h"
#include "ui/key_wait.h"
#include "core/string_helpers.h"
#include "files/file_selector.h"
#include "platform/files.h"
#include "ui/click_zones.h"
#include "ui/help_viewer.h"
#include "ui/runtime_errors.h"
#include "platform/dos_path.h"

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

ClickZones nameDialogZones() {
  const int field = kNameBox.top + 1;
  return {configuredZoneAt(kNameBox.top, 24, 52, &EditorConfig::keyHelp),
          zoneAt(field, kNameBox.left + 2, kNameBox.right() - 2,
                 [](EditorState& s, int, int) {
                   KeyPress p;
                   p.pick = s.carried.loadName;
                   return p;
                 }),
          zoneOver(kNameCloseBox, keys::kEsc)};
}

NameFieldResult nameField(EditorState& s, const std::string& text, int row, int column, int colour,
                          NameFieldOptions options) {
  const bool fileMode = options.fileMode, selectorEnabled = options.selectorEnabled;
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
        std::string chosen = selectFile(s, t);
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

std::string normaliseFileName(EditorState& s, const std::string& name, bool applyDefault, int row,
                              int column) {
  if (!name.empty() && name.back() == '.') return name.substr(0, name.size() - 1);
  // The 8.3 rules are for names still to be made: a file that exists under
  // the name as typed (conf.yaml, Makefile) is that file.
  const bool exists = fileExists(s.machine.drives, name);
  std::string out = name;
  if (applyDefault && dosFileName(out).find('.') == std::string::npos &&
      (!exists || fileExists(s.machine.drives, out + s.config.defaultExtension)))
    out += s.config.defaultExtension;
  const size_t extension = dosExtension(out).size();
  if (extension > 3 && !exists) {
    out.resize(out.size() - (extension - 3));
    if (row > 0) {
      // Shown as the dialog shows a name: padded, or "..." and its tail.
      const std::string shown = out.size() < 65 ? out + std::string(65 - out.size(), ' ')
                                                : "..." + out.substr(out.size() - 62);
      s.screen().printAt(row, column, shown);
    }
  }
  return out;
}

std::string takePasswordOff(std::string& name) {
  const size_t semicolon = name.find(';');
  if (semicolon == std::string::npos) return {};
  std::string password = name.substr(semicolon + 1, 12);
  name.resize(semicolon);
  return password;
}

std::string adoptDocumentPath(EditorState& s, const std::string& name) {
  DriveTable& d = s.machine.drives;
  // The name means what it meant when the file was read or written: a
  // relative one ("TMP\NOTES.TXT") counts from the current directory, and
  // the path keeps the host's spelling of the file, so that the next save
  // goes into that file and no other.
  const std::string n = d.canonical(name);
  s.doc.name = dosFileName(n);
  s.doc.dir = withoutRootBackslash(dosDirectoryOf(n));
  s.doc.path = joinDosPath(s.doc.dir, s.doc.name);
  failed(s, changeToDosDirectory(d, s.doc.dir));
  return n;
}

void changeToDirectoryOf(EditorState& s, const std::string& path) {
  // The path names a file (the manual in the program directory): a "\" among
  // its last four characters does not end its directory.
  const std::string dir = path.size() > 4 ? dosDirectoryOf(path.substr(0, path.size() - 4)) : std::string();
  if (!dir.empty()) failed(s, changeToDosDirectory(s.machine.drives, dir));
}

}  // namespace orv

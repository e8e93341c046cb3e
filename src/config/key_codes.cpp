#include "config/key_codes.h"

#include <cstring>

namespace orv {

namespace {

bool startsWith(const std::string& s, const char* prefix) {
  return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// Number of an F-key name ("F1".."F10"), 0 when the name is none. The name
// has to occur in the F-key text, and it has to be exactly "F" and the
// number: fragments like "F" or "1F2" also occur in that text but name no key.
int functionKeyNumber(const std::string& name) {
  if (name.empty() || std::strstr(kFunctionKeyNames, name.c_str()) == nullptr) return 0;
  if (name == "F10") return 10;
  if (name.size() == 2 && name[0] == 'F' && name[1] >= '1' && name[1] <= '9') return name[1] - '0';
  return 0;
}

int capitalLetterCode(const std::string& name) {
  return name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z' ? name[0] - 'A' + 1 : 0;
}

std::optional<KeyCode> ctrlKey(const std::string& name) {
  if (int c = capitalLetterCode(name)) return KeyCode(1, static_cast<char>(c));
  static const struct {
    const char* name;
    int scan;
  } named[] = {{"Pos1", scan::kCtrlHome},          {"Ende", scan::kCtrlEnd},
               {"Bild_hoch", scan::kCtrlPageUp},     {"Bild_runter", scan::kCtrlPageDown},
               {"Cursor_links", scan::kCtrlLeft},    {"Cursor_rechts", scan::kCtrlRight}};
  for (const auto& n : named)
    if (name == n.name) return extendedKey(n.scan);
  if (int f = functionKeyNumber(name)) return extendedKey(scan::kCtrlF1 + f - 1);
  return std::nullopt;
}

std::optional<KeyCode> altKey(const std::string& name) {
  if (capitalLetterCode(name)) return extendedKey(letterScanCode(name[0]));
  if (int f = functionKeyNumber(name)) return extendedKey(scan::kAltF1 + f - 1);
  return std::nullopt;
}

std::optional<KeyCode> matchForms(const std::string& line, const std::string& name) {
  if (startsWith(line, "Strg+")) return ctrlKey(name);
  if (startsWith(line, "Shift+")) {
    if (int f = functionKeyNumber(name)) return extendedKey(scan::kShiftF1 + f - 1);
    return std::nullopt;
  }
  if (startsWith(line, "- - -")) {
    if (line.size() < 8) return std::nullopt;
    return KeyCode(1, line[7]);
  }
  if (startsWith(line, "Alt+")) return altKey(name);
  if (startsWith(line, "F")) {
    // The whole first word is the name here: "F10 Neu" is F10, "F1x" nothing.
    if (int f = functionKeyNumber(line.substr(0, line.find(' ')))) return extendedKey(scan::kF1 + f - 1);
    return std::nullopt;
  }
  if (startsWith(line, "Pos1")) return keys::kHome;
  if (startsWith(line, "Ende")) return keys::kEnd;
  if (startsWith(line, "Bild_hoch")) return keys::kPageUp;
  if (startsWith(line, "Bild_runter")) return keys::kPageDown;
  return std::nullopt;
}

}  // namespace

KeySyntaxResult parseKeyEntry(const std::string& line) {
  KeySyntaxResult result;
  std::string name;
  const size_t plus = line.find('+');
  if (plus != std::string::npos) {
    if (plus + 1 < line.size() && line[plus + 1] == ' ') result.error = true;
    // A name at the very end of the line ends there.
    const size_t blank = line.find(' ', plus + 1);
    name = line.substr(plus + 1, blank == std::string::npos ? std::string::npos : blank - plus - 1);
  }
  result.key = matchForms(line, name);
  if (!result.key) result.error = true;
  return result;
}

}  // namespace orv

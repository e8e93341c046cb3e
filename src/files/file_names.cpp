#include "files/file_names.h"

#include <algorithm>

#include "platform/machine/keys.h"
#include "core/string_helpers.h"
#include "platform/disk/files.h"
#include "ui/click_zones.h"
#include "ui/runtime_errors.h"
#include "platform/disk/dos_path.h"

namespace orv {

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

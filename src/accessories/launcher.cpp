#include "accessories/launcher.h"

#include <optional>

#include "accessories/launcher_batch.h"
#include "core/control_flow.h"
#include "core/display.h"
#include "core/string_helpers.h"
#include "files/saver.h"
#include "platform/disk/dos_path.h"
#include "platform/disk/files.h"
#include "platform/machine/keys.h"
#include "platform/disk/safe_save.h"
#include "ui/click_zones.h"
#include "ui/dialog_scope.h"
#include "ui/help_viewer.h"
#include "ui/key_wait.h"
#include "ui/runtime_errors.h"
#include "ui/window_services.h"

namespace orv {

namespace {

constexpr Box kBox = messageBox(8, 48, 9);
// The close box opens the title, at the frame's corner.
constexpr Box kCloseBox = kBox.part(0, 2, 3);
constexpr int kTop = kBox.top;
constexpr int kFieldRow = kTop + 1;
constexpr int kFieldColumn = kBox.left + 3;
constexpr int kFieldWidth = 47;
constexpr size_t kMaxParameters = 46;
KeyCode altKeyOf(int entry) { return extendedKey(altDigitScan(entry)); }

std::string commandOf(const EditorState& s, int entry) {
  const auto e = parseProgramEntry(s.config.programEntries[static_cast<size_t>(entry)]);
  return e ? e->command : "";
}

void drawTitle(EditorState& s, const std::string& command) {
  Screen& sc = s.screen();
  sc.color(s.colours.colorDialogFg, s.colours.colorDialogBg);
  sc.printAt(kTop, kBox.left, " \xDA" + std::string(48, '\xC4') + "\xB7 ");
  std::string title = "[\xF0]\xC4\xC4 Ihre Parameter zum Programm " + command + " ";
  title.resize(48, '\xC4');
  sc.printAt(kTop, kCloseBox.left, title);
}

// The box with the ten keys; its list lines are the click zones that stand
// for the Alt keys.
ClickZones drawBox(EditorState& s, const std::string& command) {
  Screen& sc = s.screen();
  sc.color(s.colours.colorDialogFg, s.colours.colorDialogBg);
  drawBoxFrame(s, kBox);
  sc.printAt(kTop + 2, kBox.left + 2, std::string(48, '\xC4'));
  drawTitle(s, command);
  ClickZones zones = {zoneOver(kCloseBox, keys::kEsc)};
  for (int i = 0; i < 10; ++i) {
    const int entry = (i + 1) % 10;
    const int row = 11 + i % 5, col = i < 5 ? 7 : 31;
    sc.printAt(row, col, "Alt + " + std::to_string(entry) + " - " + commandOf(s, entry));
    zones.push_back(zoneAt(row, col, col + 21, altKeyOf(entry)));
  }
  return zones;
}

void drawField(EditorState& s, const std::string& text) {
  Screen& sc = s.screen();
  sc.color(s.colours.colorDialogInput, s.colours.colorDialogBg);
  std::string shown = text;
  // Padding with blanks wipes characters deleted since the last drawing.
  shown.resize(kFieldWidth, ' ');
  sc.printAt(kFieldRow, kFieldColumn, shown);
  sc.locate(kFieldRow, kFieldColumn + static_cast<int>(text.size()));
  sc.showCursor(true);
}

struct Choice {
  std::optional<ProgramEntry> program;
  std::string parameters;
};

// Reads the parameters; an Alt key of the list switches the program. No
// program when the user cancels.
Choice readParameters(EditorState& s, int entry) {
  Choice c;
  c.program = parseProgramEntry(s.config.programEntries[static_cast<size_t>(entry)]);
  DialogScope scope(s, ScreenContext::Launcher, {}, rowsOf(kBox));
  scope.change(ScreenContext::Launcher, drawBox(s, c.program ? c.program->command : ""));
  std::string text;
  for (;;) {
    drawField(s, text);
    const KeyPress p = waitForPress(s);
    const KeyCode& k = p.key;
    if (const int other = launcherEntryOf(k); other >= 0) {
      // A key without a program ends the box as Esc does: leaving the old
      // program selected would start it on the next Enter, which is not
      // what the key asked for.
      auto e = parseProgramEntry(s.config.programEntries[static_cast<size_t>(other)]);
      if (!e) return {};
      c.program = e;
      text.clear();
      drawTitle(s, e->command);
      continue;
    }
    if (k == keys::kEsc) return {};
    if (k == keys::kEnter) break;
    if (!s.config.keyHelp.empty() && k == s.config.keyHelp) {
      showManual(s, s.carried.helpPath);
      continue;
    }
    if (k == keys::kDelete) {
      text.clear();
      continue;
    }
    if (k == keys::kBackspace) {
      if (!text.empty()) text.pop_back();
      continue;
    }
    if (k.size() != 1 || p.fromMouse) continue;
    if (!isParameterCode(static_cast<unsigned char>(k[0]))) {
      s.machine.backend.beep();
      continue;
    }
    if (text.size() < kMaxParameters) text += k;
  }
  s.screen().showCursor(false);
  c.parameters = text;
  return c;
}

}  // namespace

int launcherEntryOf(const KeyCode& key) {
  const int sc = scanCode(key);
  if (sc < scan::kAlt1 || sc > altDigitScan(0)) return -1;
  // Alt+1 has offset 0 and gives 1; Alt+0 has offset 9 and gives 10 % 10 = 0.
  return (sc - scan::kAlt1 + 1) % 10;
}

void launchProgram(EditorState& s, const KeyCode& key) {
  const int entry = launcherEntryOf(key);
  if (entry < 0 || s.machine.getenv("ORVELLPG") != "ja") return;
  while (!askSaveChanges(s)) {
  }
  repaintTextRows(s, 17);
  drawStatusPath(s);
  const Choice c = readParameters(s, entry);
  if (!c.program) return;
  BatchRequest r;
  r.program = *c.program;
  r.parameters = c.parameters;
  r.programDir = dosDirectoryOf(s.carried.helpPath);
  r.programBase = s.config.helpFileBase;
  r.option = s.startup.cmdOption;
  // The new document that has no name yet is not handed on, also after a
  // block of it was saved somewhere: the editor would look for its file.
  const std::string path = upperCp437(s.doc.path);
  const std::string unnamed = "\\NEU.ASC";
  if (path.size() < unnamed.size() || path.compare(path.size() - unnamed.size(), unnamed.size(), unnamed) != 0)
    r.documentPath = s.doc.path;
  const std::string first = joinDosPath(r.programDir, "orvepr1.bat");
  // The runner is still carrying out orvepr1.bat when it started us.
  const std::string file = fileExists(s.machine.drives, first) ? joinDosPath(r.programDir, "orvepr2.bat") : first;
  const std::optional<std::string> text = batchFileText(r);
  if (!text) {
    showError(s, " Der Name enth\x84lt Steuerzeichen - kein Programmstart  -- Taste dr\x81" "cken -- ");
    return;
  }
  // A batch file that could not be written would lose the text for nothing.
  if (failed(s, safeSave(s.machine.drives, file, *text))) return;
  s.screen().color(7, 0);
  s.screen().cls();
  throw ProgramEnd{0};
}

}  // namespace orv

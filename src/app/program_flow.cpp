#include "app/program_flow.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "config/config_file.h"
#include "app/app_hooks.h"
#include "app/command_options.h"
#include "core/display.h"
#include "edit/hyphenation.h"
#include "ui/key_wait.h"
#include "app/main_loop.h"
#include "app/self_check.h"
#include "textops/tab_window.h"
#include "core/string_helpers.h"
#include "files/journal_recovery.h"
#include "files/loader.h"
#include "files/protected_start.h"
#include "files/saver.h"
#include "platform/disk/files.h"
#include "platform/disk/program_dir.h"
#include "spelling/spelling_commands.h"
#include "ui/runtime_errors.h"
#include "platform/disk/dos_path.h"

namespace orv {

namespace {

// Drive and directory of a DOS path: select the drive, then CHDIR.
void changeToDirectory(EditorState& s, const std::string& dir) {
  failed(s, changeToDosDirectory(s.machine.drives, dir));
}

// Without ORVELLED and without an ORVELLED.CFG in the current directory the
// editor started from anywhere would only say that the file is missing; the
// user's own program directory is taken instead, made on the first start.
void adoptUserProgramDirectory(EditorState& s) {
  if (!s.carried.helpPath.empty() || !trim(s.machine.getenv("ORVELLED")).empty()) return;
  bool here = false;
  {
    ErrorsSuppressed quiet(s);
    here = fileExists(s.machine.drives, "ORVELLED.CFG");
  }
  if (here) return;
  const std::string dir = preparedUserProgramDirectory(
      {{"XDG_DATA_HOME", s.machine.getenv("XDG_DATA_HOME")}, {"HOME", s.machine.getenv("HOME")}},
      s.machine.programFile);
  if (!dir.empty()) s.machine.setenv("ORVELLED", dir);
}

void countHardDrives(EditorState& s) {
  ErrorsSuppressed quiet(s);
  DriveTable& d = s.machine.drives;
  char letter = 'C';
  d.selectDrive(letter);
  s.startup.hardDriveCount = 0;
  while (letter <= 'Z' && d.currentDrive() == letter) {
    ++s.startup.hardDriveCount;
    ++letter;
    if (letter > 'Z' || d.selectDrive(letter) != 0) break;
  }
}


[[noreturn]] void showUsageAndEnd(EditorState& s) {
  Screen& sc = s.screen();
  sc.cls();
  for (int i = 0; i < kUsageRowCount; ++i) sc.printAt(i + 1, 1, kUsageRows[i]);
  waitForKeyboard(s);
  throw ProgramEnd{1};
}

}  // namespace

bool looksLikeHostPath(const std::string& token, bool namesHostFile) {
  if (token.rfind("./", 0) == 0 || token.rfind("../", 0) == 0) return true;
  if (token.size() < 2 || token[0] != '/') return false;
  // Two characters are always an option, as /M is.
  return token.find('/', 1) != std::string::npos || (token.size() > 2 && namesHostFile);
}

std::string detectVideoAdapter(const BiosFacts& bios) {
  if (bios.crtcPort == 0x3B4) return "-HGA/MDA";
  if (bios.crtcPort == 0x3D4) {
    switch (bios.charHeight) {
      case 16: return "VGA/MCGA";
      case 14: return "EGA";
      case 8: return "-CGA";
      default: return "unbekannt";
    }
  }
  return "";
}

std::string detectMonitor(const BiosFacts& bios) {
  const uint8_t sw = bios.switchSettings;
  if (sw == 9) return "F-Mutisysnc Monitor";
  if (sw == 0xF8) return "F-CGA - Farbmonitor";
  if (sw == 0xF9) return "F-EGA - Farbmonitor";
  const std::string adapter = detectVideoAdapter(bios);
  if (adapter == "-HGA/MDA") return "S/W-Hercules-Monochrom-Monitor";
  if (adapter == "VGA/MCGA") return "F-VGA - Monitor";
  return "S/W-Typ" + numberText(sw);
}

void applyColourMode(EditorState& s, char letter) {
  s.colours = letter == 'F' ? s.config.colours : monochromeColours();
}

CommandLine splitCommandLine(const std::string& tail) {
  CommandLine cl;
  const std::string c = trim(tail);
  if (c.empty()) return cl;
  size_t space = c.find(' ');
  if (space != std::string::npos) {
    cl.option = trim(c.substr(0, space));
    cl.fileName = trim(c.substr(space + 1));
  } else if (c[0] == '/') {
    cl.option = c;
  } else {
    cl.fileName = c;
  }
  if (!cl.fileName.empty() && cl.fileName[0] == '/') std::swap(cl.option, cl.fileName);
  return cl;
}

namespace {

// A file right under the host root, such as /notiz.txt, is no option.
bool namesExistingFile(EditorState& s, const std::string& hostPath) {
  const std::string dos = s.machine.drives.fromUserPath(hostPath);
  if (dos == hostPath) return false;  // under no drive
  ErrorsSuppressed quiet(s);
  return fileExists(s.machine.drives, dos);
}

}  // namespace

// The command tail with host paths as DOS paths, so that "/home/..." is not
// taken for an option.
std::string dosCommandTail(EditorState& s) {
  std::string tail;
  for (const std::string& word : splitAtBlanks(s.machine.commandTail)) {
    if (!tail.empty()) tail += ' ';
    const bool hostFile = word.size() > 2 && word[0] == '/' && namesExistingFile(s, word);
    tail += looksLikeHostPath(word, hostFile) ? s.machine.drives.fromUserPath(word) : utf8ToCp437(word);
  }
  return tail;
}

// One argument that names an existing file is that file, blanks and all;
// the same beside an option.
void takeNamesWithBlanks(EditorState& s, CommandLine& cl) {
  if (s.machine.arguments.size() == 1) {
    const std::string name = s.machine.drives.fromCommandLine(s.machine.arguments[0]);
    if (fileExists(s.machine.drives, name)) cl = CommandLine{"", name};
  } else if (s.machine.arguments.size() == 2) {
    // The same beside an option, in either order: "oe /M 'mein brief.txt'".
    for (size_t i = 0; i < 2; ++i) {
      const std::string& option = s.machine.arguments[i];
      const std::string& word = s.machine.arguments[1 - i];
      if (option.size() != 2 || option[0] != '/' || word.find(' ') == std::string::npos) continue;
      const std::string name = s.machine.drives.fromCommandLine(word);
      if (fileExists(s.machine.drives, name)) cl = CommandLine{option, name};
    }
  }
}

// A Linux-style option the editor does not know (--farbe) is a wrong
// option, not the name of a new document; a file of that name still opens.
bool unknownLongOption(EditorState& s) {
  for (const std::string& word : s.machine.arguments) {
    if (word.size() <= 2 || word.rfind("--", 0) != 0) continue;
    ErrorsSuppressed quiet(s);
    if (!fileExists(s.machine.drives, s.machine.drives.fromCommandLine(word))) return true;
  }
  return false;
}

void parseCommandLine(EditorState& s) {
  if (unknownLongOption(s)) showUsageAndEnd(s);
  CommandLine cl = splitCommandLine(dosCommandTail(s));
  takeNamesWithBlanks(s, cl);
  s.startup.cmdOption = cl.option;
  if (!cl.option.empty()) {
    char letter = cl.option.size() == 2 ? static_cast<char>(upperCp437(cl.option[1])) : 0;
    if (cl.option[0] == '/' && cl.option.size() == 2 && (letter == 'F' || letter == 'M'))
      applyColourMode(s, letter);
    else
      showUsageAndEnd(s);
  } else {
    applyColourMode(s, detectMonitor(s.machine.backend.bios())[0]);
  }
  drawMainScreen(s);
  s.startup.cmdFile = cl.fileName;
}

void readHolidayFile(EditorState& s, const std::string& path) {
  std::vector<std::string> lines;
  s.calendar.holidayCount = 0;
  if (failed(s, readTextLines(s.machine.drives, path, lines, true))) return;
  size_t i = 0;
  while (i < lines.size() && lines[i].compare(0, 7, "ANFANG:") != 0) ++i;
  if (i == lines.size()) return;
  for (++i; i < lines.size(); ++i) {
    if (lines[i].compare(0, 5, "ENDE:") == 0) break;
    // Entries beyond the table's 120 places are left out.
    if (s.calendar.holidayCount < 120) s.calendar.holidays[static_cast<size_t>(++s.calendar.holidayCount)] = lines[i];
  }
}

namespace {

// The configuration, and the settings of a new document taken from it.
void readConfiguration(EditorState& s) {
  s.startup.dir = s.machine.drives.currentDirectory();
  adoptUserProgramDirectory(s);
  loadConfig(s);
  s.configRead = true;
  startHyphenation(s);
  s.colours = s.config.colours;
  s.layout.leftMargin = s.config.leftMargin;
  s.layout.rightMargin = s.config.rightMargin;
  s.layout.topMargin = s.config.topMargin;
  s.layout.linesPerPage = s.config.linesPerPage;
  s.layout.paperType = s.config.paperType;
  s.layout.printerPort = s.config.printerPort;
}

// The document directory is where the editor was started; the manual lies
// there unless a restart carries its path.
void findDirectories(EditorState& s) {
  DriveTable& drives = s.machine.drives;
  s.doc.dir = withoutRootBackslash(drives.currentDirectory());
  if (s.carried.helpPath.empty()) s.carried.helpPath = joinDosPath(s.doc.dir, s.config.helpFileBase + ".DOC");
  if (s.startup.dir != drives.currentDirectory()) {
    changeToDirectory(s, s.startup.dir);
    s.doc.dir = withoutRootBackslash(drives.currentDirectory());
  }
}

// Video adapter, floppy and hard drives, as the file selector offers them.
void readMachineFacts(EditorState& s) {
  DriveTable& drives = s.machine.drives;
  const BiosFacts bios = s.machine.backend.bios();
  s.startup.videoSegment = detectVideoAdapter(bios) == "-HGA/MDA" ? 0xB000 : 0xB800;
  std::string bits = binaryDigits(bios.equipmentWord);
  int hi = 7;
  s.startup.floppyCount = 1 + bitField(bits, 6, hi);
  s.startup.drive = dosDrive(drives.currentDirectory());
  countHardDrives(s);
  drives.selectDrive(s.startup.drive[0]);
}

// As many lines as the text memory holds at 65 bytes a line.
void prepareEmptyText(EditorState& s) {
  const int64_t lines =
      std::min<int64_t>(s.machine.textBudget / 65, std::numeric_limits<int32_t>::max() - 21);
  s.text.reset(static_cast<int32_t>(std::max<int64_t>(lines, 1)));
  s.layout.tabStops.fill(0);
  s.layout.rulerLine = std::string(80, s.ruler.fill[0]);
  setConfiguredTabStops(s);
}

// The calendar's holidays come from the file beside the manual, if any.
void readHolidays(EditorState& s) {
  const std::string& manual = s.carried.helpPath;
  s.calendar.holidayFile = dosStem(manual) + ".KAL";
  bool haveHolidays = false;
  {
    ErrorsSuppressed quiet(s);
    haveHolidays = fileExists(s.machine.drives, s.calendar.holidayFile);
  }
  if (haveHolidays) readHolidayFile(s, s.calendar.holidayFile);
}

void startClock(EditorState& s) {
  s.lastKeyTime = s.machine.steadySeconds();
  clockEvent(s);
  s.clockOn = true;
  s.nextClockTime = s.lastKeyTime + 20;
}

void placeCursorAtStart(EditorState& s) {
  s.view.curCol = s.layout.leftMargin + 2;
  s.view.curLine = 1;
  s.insertMode = true;
  s.view.topLine = 1;
  s.doc.path = joinDosPath(s.doc.dir, s.doc.name);
  s.cursorVisible = true;
  s.ruler.markCol = 1;
  s.doc.askNameOnSave = true;
  s.helpTopic = kMainScreenContext;
}

// A restart for a load names its file; otherwise the command line may.
// Without a document the text is the new one, NEU.ASC.
void loadStartDocument(EditorState& s) {
  if (!s.carried.loadName.empty()) {
    s.startup.cmdFile = s.carried.loadName;
    s.carried.noAutoLoad = false;
  }
  if (!s.startup.cmdFile.empty() && !s.carried.noAutoLoad) {
    s.carried.loadName = s.startup.cmdFile;  // as typed: the exact host spelling wins
    if (s.carried.documentPassword.empty() && isProtectedDocument(s.machine.drives, s.carried.loadName)) {
      askPasswordAndLoad(s, s.carried.loadName);
      s.carried.loadName.clear();  // cancelled: a new document
    } else {
      loadFile(s, FileKind::Document, s.carried.loadName, 1, 1);
    }
  }
  if (s.carried.loadName.empty() || s.doc.name.empty()) {
    s.doc.name = "NEU.ASC";
    s.doc.path = joinDosPath(s.doc.dir, s.doc.name);
  }
  s.screen().color(s.colours.colorStatus, s.colours.colorBackground);
  drawStatusPath(s);
}

}  // namespace

void startupSequence(EditorState& s, const CarriedValues& carried) {
  s.carried = carried;
  readConfiguration(s);
  setStatusPosition(s, true);
  findDirectories(s);
  recordSelfCheckSizes(s);
  readMachineFacts(s);
  prepareEmptyText(s);
  readHolidays(s);
  startSpelling(s);
  s.ruler.markCol = 1;
  s.view.curCol = s.layout.leftMargin + 2;
  parseCommandLine(s);  // colours and the main screen
  startClock(s);
  placeCursorAtStart(s);
  loadStartDocument(s);
  drawPageLine(s);
  setCursorShape(s, s.insertMode);
  offerJournal(s);
  s.hotKeysOn = true;
}

void startNewDocument(EditorState& s) {
  changeToDirectory(s, dosDirectoryOf(s.carried.helpPath));
  CarriedValues carried = s.carried.kept();
  carried.noAutoLoad = true;
  restartEditor(carried);
}

void exitEditor(EditorState& s) {
  if (!askSaveChanges(s)) return;
  s.journal.removeFile();
  if (s.config.exitToProgramDir) changeToDirectory(s, dosDirectoryOf(s.carried.helpPath));
  s.screen().color(7, 0);
  s.screen().cls();
  throw ProgramEnd{0};
}

void rescueOnLostTerminal(EditorState& s, const std::function<void()>& body) {
  try {
    body();
  } catch (const TerminalLost&) {
    // Nobody can answer a question now, so a changed text goes to a rescue
    // copy first; the shell is told where (in UTF-8, as the terminal
    // takes it), when it is still there.
    // The journal stays too, written up to the last change.
    s.journal.flush();
    const std::string copy = writeRescueCopy(s);
    if (!copy.empty()) {
      const std::optional<std::string> host = s.machine.drives.toHost(copy);
      s.machine.farewell = "ORVELL-EDT: Der ge\xC3\xA4nderte Text steht in " + (host ? *host : copy);
    }
    throw ProgramEnd{1};
  }
}

int runEditor(Machine& machine, const RunHooks& hooks) {
  CarriedValues carried;
  for (;;) {
    EditorState s(machine);
    installAppHooks(s);
    try {
      rescueOnLostTerminal(s, [&] {
        startupSequence(s, carried);
        if (hooks.afterStartup) hooks.afterStartup(s);
        mainLoop(s, hooks.betweenKeys);
      });
    } catch (const RestartRequest& r) {
      // A new document or a load: the changes were saved or given up.
      s.journal.removeFile();
      carried = r.carried;
    } catch (const ProgramEnd& e) {
      machine.present();
      return e.status;
    }
  }
}

}  // namespace orv

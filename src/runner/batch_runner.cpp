#include "runner/batch_runner.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>

#include "core/string_helpers.h"
#include "platform/machine/cp437.h"
#include "platform/disk/dos_path.h"
#include "platform/disk/files.h"
#include "platform/machine/program_start.h"
#include "platform/disk/safe_save.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

bool sameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

bool isBatchName(const std::string& name) {
  return name.size() == 11 && strncasecmp(name.c_str(), "orvepr", 6) == 0 &&
         (name[6] == '1' || name[6] == '2') && sameName(name.substr(7), ".bat");
}

// "TOOL.EXE" may stand for a host program "tool".
std::string withoutDosExtension(const std::string& name) {
  const std::string ext = dosExtension(name);
  if (sameName(ext, "exe") || sameName(ext, "com") || sameName(ext, "bat")) return dosStem(name);
  return name;
}

std::string inSmallLetters(std::string name) {
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

// The host names a DOS name may stand for, in the order they are tried:
// the launcher writes its entries in capitals, where the host's programs
// on PATH go in small letters.
std::vector<std::string> hostNamesFor(const std::string& name) {
  std::vector<std::string> names;
  for (const std::string& n : {name, withoutDosExtension(name)})
    for (const std::string& spelled : {n, inSmallLetters(n)})
      if (std::find(names.begin(), names.end(), spelled) == names.end()) names.push_back(spelled);
  return names;
}

}  // namespace

BatchRunner::BatchRunner(DriveTable& drives, BatchRunnerSetup setup, BatchIo io)
    : drives_(drives), setup_(std::move(setup)), io_(std::move(io)) {}

void BatchRunner::removeLeftovers() {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(setup_.programDir, ec))
    if (isBatchName(e.path().filename().string())) fs::remove(e.path(), ec);
}

std::string BatchRunner::pendingFile() const {
  std::error_code ec;
  std::string found;
  for (const auto& e : fs::directory_iterator(setup_.programDir, ec)) {
    const std::string name = e.path().filename().string();
    // orvepr1 first: both exist only when a run went wrong.
    if (isBatchName(name) && (found.empty() || name < fs::path(found).filename().string()))
      found = e.path().string();
  }
  return found;
}

int BatchRunner::runPending() {
  for (;;) {
    const std::string host = pendingFile();
    if (host.empty()) return editorStatus_;
    const std::string dos = drives_.toDos(host);
    std::vector<std::string> lines;
    const int read = readTextLines(drives_, dos, lines);
    // Gone before anything runs would loop for ever when it cannot go.
    std::error_code ec;
    if (read != 0) {
      fs::remove(host, ec);
      fail("Die Stapeldatei " + host + " kann nicht gelesen werden");
      continue;
    }
    if (!asTheLauncherWrites(lines)) {
      fs::remove(host, ec);
      fail("Die Stapeldatei " + host + " enth\x84lt Zeilen, die ORVELL-EDT nicht schreibt");
      continue;
    }
    carryOut(lines);
    fs::remove(host, ec);
    if (fs::exists(host)) {
      fail("Die Stapeldatei " + host + " kann nicht gel\x94scht werden");
      return editorStatus_;
    }
  }
}

void BatchRunner::fail(const std::string& message) {
  // The wait keeps the message on the screen until it is read; without the
  // request the user would not know that a key is wanted.
  io_.say(cp437ToUtf8(message + kPressKeyAfterFailure));
  io_.waitKey();
}

std::vector<std::string> editorArguments(const std::string& line) {
  std::vector<std::string> args;
  size_t i = line.find_first_not_of(' ');
  if (i == std::string::npos) return args;
  // The program's name ends at a blank or at a switch right behind it.
  for (++i; i < line.size() && line[i] != ' ' && line[i] != '/';) ++i;
  for (;;) {
    i = line.find_first_not_of(' ', i);
    if (i == std::string::npos) return args;
    if (line[i] != '/') break;
    const size_t end = std::min(line.find(' ', i), line.find('/', i + 1));
    args.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
    if (end == std::string::npos) return args;
    i = end;
  }
  std::string name = line.substr(i);
  name.erase(name.find_last_not_of(' ') + 1);
  args.push_back(name);
  return args;
}

bool BatchRunner::isEditor(const std::string& name) const {
  const std::string base = withoutDosExtension(name);
  if (sameName(base, fs::path(setup_.editorBinary).filename().string())) return true;
  // The program and its manual share their name, as on DOS.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(setup_.programDir, ec))
    if (sameName(e.path().filename().string(), base + ".DOC")) return true;
  return false;
}

bool BatchRunner::asTheLauncherWrites(const std::vector<std::string>& lines) const {
  // The launcher writes one program line before the editor's, the rest are
  // CLS, drive changes and CD. A second program line, or one behind the
  // editor's, came from somewhere else: a name split by a line end, or a
  // file somebody put there.
  bool programSeen = false, editorSeen = false;
  for (const std::string& raw : lines) {
    for (char c : raw)
      if ((static_cast<unsigned char>(c) < 32 && c != 21) || c == 127) return false;
    const std::vector<std::string> words = splitAtBlanks(raw);
    if (words.empty()) continue;
    const std::string& first = words[0];
    if ((sameName(first, "cls") && words.size() == 1) || (first.size() == 2 && first[1] == ':' && words.size() == 1) ||
        sameName(first, "cd"))
      continue;
    if (isEditor(first.substr(0, first.find('/', 1)))) {
      editorSeen = true;
      continue;
    }
    if (programSeen || editorSeen) return false;
    programSeen = true;
  }
  return true;
}

void BatchRunner::carryOut(const std::vector<std::string>& lines) {
  for (const std::string& raw : lines) {
    const std::vector<std::string> words = splitAtBlanks(raw);
    if (words.empty()) continue;
    const std::string& first = words[0];
    if (sameName(first, "cls") && words.size() == 1) {
      io_.clearScreen();
    } else if (first.size() == 2 && first[1] == ':' && words.size() == 1) {
      if (drives_.selectDrive(upperCp437(first[0])) != 0) fail("Ung\x81ltige Laufwerksangabe " + first);
    } else if (sameName(first, "cd")) {
      const std::string dir = trim(raw.substr(raw.find_first_not_of(' ') + 2));
      if (!dir.empty() && drives_.changeDirectory(dir) != 0) fail("Ung\x81ltiges Verzeichnis " + dir);
    } else if (sameName(first, "call") && words.size() > 1) {
      runCommand(std::vector<std::string>(words.begin() + 1, words.end()), raw.substr(raw.find_first_not_of(' ') + 4));
    } else {
      runCommand(words, raw);
    }
  }
}

void BatchRunner::runCommand(const std::vector<std::string>& words, const std::string& line) {
  // DOS takes a switch right behind a program name as its first argument.
  const std::string name = words[0].substr(0, words[0].find('/', 1));
  const auto host = drives_.toHost(drives_.currentDirectory());
  const std::string here = host ? *host : ".";
  if (isEditor(name)) {
    // The editor takes its command line in the terminal's UTF-8, and a name
    // with blanks as one argument.
    std::vector<std::string> args = {setup_.editorBinary};
    for (const std::string& a : editorArguments(line)) args.push_back(cp437ToUtf8(a));
    const ProgramResult r = runProgram(setup_.editorBinary, args, here);
    if (r.started) {
      editorStatus_ = r.status;
      return;
    }
  } else {
    std::optional<std::string> path;
    for (const std::string& hostName : hostNamesFor(name))
      if ((path = findProgram(hostName, here, setup_.searchPath))) break;
    if (path) {
      std::vector<std::string> args = {cp437ToUtf8(name)};
      if (name.size() < words[0].size()) args.push_back(cp437ToUtf8(words[0].substr(name.size())));
      for (size_t i = 1; i < words.size(); ++i) args.push_back(cp437ToUtf8(words[i]));
      if (runProgram(*path, args, here).started) return;
    }
  }
  fail(std::string(kCommandNotFound) + ": " + name);
}

}  // namespace orv

// The document loader with a save and a reload: whatever a file holds,
// loading it, saving the text and loading that again gives the same text,
// layout; so does a save with a password (every third input by its length)
// and a reload that gives it. The margins come back where the file keeps
// them: in its layout line, or as blanks where the settings say so (every
// other input) and the file is not protected. Questions are answered with
// J, boxes closed at once.
// The save of an untouched plain file is the file itself, byte for byte,
// unless the file was loaded in part (the save asks, and leaves the rest
// out), its line ends are mixed (a save writes one kind), it begins with a
// marker line (written anew) or it is a DOS document with a line longer
// than the width (broken into lines as it always was).
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "files/document_lines.h"
#include "files/loader.h"
#include "files/saver.h"
#include "fuzz_backend.h"
#include "platform/machine/machine.h"

using namespace orv;
namespace fs = std::filesystem;

namespace {

// One directory for the whole run, removed when the fuzzer ends.
struct ScratchDirectory {
  std::string path;
  ScratchDirectory() {
    char tmpl[] = "/tmp/orv-fuzz-loader-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) __builtin_trap();
    path = tmpl;
  }
  ~ScratchDirectory() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

const std::string& scratch() {
  static const ScratchDirectory dir;
  return dir.path;
}

struct Loaded {
  std::vector<std::string> lines;
  int leftMargin = 0, rightMargin = 0;
  bool layoutLine = false;
  bool partlyLoaded = false;
  bool dosDocument = false;
  bool ok = false;
};

struct LoadRun {
  bool save = false;            // save the text to D:\OUT.TXT after loading it
  bool marginAsBlanks = false;  // a plain save keeps the left margin as blanks
};

// An editor on the scratch directory (drive D:) that loads name, with the
// password given as from the name field; a password for a file without one
// leaves its text alone and protects the save.
Loaded load(const std::string& name, const std::string& password, LoadRun run) {
  const bool save = run.save, marginAsBlanks = run.marginAsBlanks;
  fuzzing::AnsweringBackend backend("J");
  MachineSetup setup;
  setup.environment["ORVELLED_DRIVES"] = "D=" + scratch();
  setup.hostCwd = scratch();
  Machine machine(backend, setup);
  machine.textBudget = int64_t{16} << 20;
  machine.drives.selectDrive('D');
  EditorState s(machine);
  s.text.reset(5000);
  s.configRead = true;
  s.config.defaultExtension = ".ASC";
  s.config.makeBackup = false;
  s.config.keepMarginOnPlainSave = marginAsBlanks;
  s.layout.leftMargin = 0;
  s.layout.rightMargin = 78;
  s.layout.rulerLine = std::string(80, '~');
  s.doc.dir = "D:";
  s.doc.name = "NEU.ASC";
  s.carried.helpPath = "D:\\ORVELLED.DOC";
  s.carried.documentPassword = password;
  Loaded out;
  try {
    loadFile(s, FileKind::Document, name, 1, 1);
    if (backend.beeps != 0) return out;  // an error box: nothing to compare
    if (save) {
      s.text.setModified(true);
      s.doc.askNameOnSave = false;
      saveDocument(s, 1, s.text.lineCount(), FileKind::Document, "D:\\OUT.TXT");
      if (backend.beeps != 0 || s.text.modified()) return out;
    }
  } catch (const fuzzing::TooManyKeys&) {
    return out;
  }
  for (int32_t n = 1; n <= s.text.lineCount(); ++n) out.lines.emplace_back(s.text.line(n));
  out.leftMargin = s.layout.leftMargin;
  out.rightMargin = s.layout.rightMargin;
  out.layoutLine = s.layout.saveLayout;
  out.partlyLoaded = s.doc.partlyLoaded;
  out.dosDocument = s.doc.encoding == TextEncoding::Cp437 && s.doc.lineEnd == "\r\n";
  out.ok = true;
  return out;
}

// Whether a save of the untouched text must give the file back as it was.
bool savesAsItWas(const std::string& bytes) {
  size_t crlf = 0, lf = 0, cr = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') (i > 0 && bytes[i - 1] == '\r' ? crlf : lf) += 1;
    if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) ++cr;
  }
  // Mixed ends are written as most lines had them; a lone CR ends a line
  // of a file without a lone LF.
  return !((crlf > 0 && lf > 0) || (cr > 0 && lf == 0));
}

// A DOS document's long lines are broken into lines of their own.
bool brokenLines(const std::string& bytes, const Loaded& loaded) {
  if (!loaded.dosDocument) return false;
  const std::vector<std::string> lines = splitDocumentLines(bytes);
  return std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.size() > 78; });
}

// The lines as they stand on the screen, the left margin in front as
// blanks (blanks at their ends aside).
std::vector<std::string> asShown(const Loaded& l) {
  std::vector<std::string> out;
  for (const std::string& line : l.lines) {
    std::string shown = std::string(static_cast<size_t>(std::max(l.leftMargin, 0)), ' ') + line;
    shown.erase(shown.find_last_not_of(' ') + 1);
    out.push_back(std::move(shown));
  }
  return out;
}

[[noreturn]] void fail(const char* what, const Loaded& a, const Loaded& b) {
  std::fprintf(stderr, "round trip: %s (margins %d..%d, then %d..%d)\n", what, a.leftMargin, a.rightMargin,
               b.leftMargin, b.rightMargin);
  for (size_t i = 0; i < std::max(a.lines.size(), b.lines.size()); ++i)
    std::fprintf(stderr, "%3zu |%s|\n    |%s|\n", i + 1, i < a.lines.size() ? a.lines[i].c_str() : "-",
                 i < b.lines.size() ? b.lines[i].c_str() : "-");
  __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20000) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // A protected file needs its password, which a load from here cannot give.
  if (bytes.find("REM @@pw:") != std::string::npos) return 0;
  // A marker line is no text and a save writes it anew, yet its bytes count
  // when the encoding is decided: other bytes than ASCII in it would make a
  // file the save cannot give back.
  const size_t head = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  if (bytes.compare(head, 6, "REM @@") == 0) {
    const std::string first = bytes.substr(head, bytes.find_first_of("\r\n", head) - head);
    if (std::any_of(first.begin(), first.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
      return 0;
  }
  std::ofstream(scratch() + "/IN.TXT", std::ios::binary | std::ios::trunc) << bytes;
  std::error_code ec;
  fs::remove(scratch() + "/OUT.TXT", ec);
  const std::string password = size % 3 == 0 ? "Geheim7" : "";
  const bool marginAsBlanks = size % 2 == 0;
  const Loaded first = load("D:\\IN.TXT", password, {.save = true, .marginAsBlanks = marginAsBlanks});
  if (!first.ok) return 0;
  const Loaded again = load("D:\\OUT.TXT", password, {.save = false, .marginAsBlanks = marginAsBlanks});
  if (!again.ok) fail("what was saved does not load", first, again);
  if (password.empty() && !first.partlyLoaded && bytes.compare(head, 6, "REM @@") != 0 && savesAsItWas(bytes) &&
      !brokenLines(bytes, first)) {
    std::ifstream in(scratch() + "/OUT.TXT", std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (saved != bytes) {
      std::fprintf(stderr, "round trip: the save is not the file (%zu bytes, %zu saved)\n", bytes.size(), saved.size());
      __builtin_trap();
    }
  }
  // A host file saved with a password is a DOS document from then on: its
  // common indentation may come back as the left margin, the same text.
  if (again.lines != first.lines && (first.leftMargin == again.leftMargin || asShown(again) != asShown(first)))
    fail("other text", first, again);
  // A DOS document with a CR inside a line goes out with LF line ends: a
  // host text from then on, its margin back as the blanks written for it.
  const bool becameHostText = first.dosDocument && !again.dosDocument && asShown(again) == asShown(first);
  const bool marginsKept = first.layoutLine || (marginAsBlanks && password.empty() && !becameHostText);
  if (marginsKept && (again.leftMargin != first.leftMargin || again.rightMargin != first.rightMargin))
    fail("other margins", first, again);
  return 0;
}

// Runs every case folder below tests/screens: a key script on the headless
// backend against the shipped program files, compared with the expected
// screen. Files of a case folder:
//   keys      key script (see platform/key_notation.h)
//   expected  25 screen rows (UTF-8), then optional checks:
//             @cursor ROW COL [sichtbar|unsichtbar]
//             @attr ROW COL[-COL2] FG BG      (FG + 16 = blinking)
//             @status N | @status läuft       (exit status, or still running)
//             @beeps N   @shell N   @tones F,F,...   @shape START END
//             @datei NAME    the file NAME left in the program directory
//                            equals the case file NAME byte for byte
//             @fehlt NAME    no file NAME is left in the program directory
//             @nurlesen NAME ja|nein   NAME is (not) read-only
//   args      command-line arguments, split at blanks outside double
//             quotes (optional)
//   doc       text placed in the buffer after start-up (optional, UTF-8)
//   zeichensatz  "utf8": the text after start-up (the doc, or an empty
//             one) is a UTF-8 document with its own codes (optional)
//   config    entry replacements "NN text" for ORVELLED.CFG, or the single
//             line "#keine" for a program directory without it (optional)
//   env       VAR=value lines (optional); $PROG stands for the host path
//             of the program directory
//   manual    the manual (UTF-8) that replaces ORVELLED.DOC in the program
//             directory, written as CP437 with CR LF (optional)
//   bios      "mono" for a monochrome adapter (optional)
//   datum     the date of the machine's clock, "YYYY-MM-DD" (optional)
//   files/    files copied byte for byte into the program directory (drive
//             D:, the current directory at start) before the editor starts,
//             e.g. files/BRIEF.TXT for a document named on the command line;
//             .ORVELLED.RS holding "AN" turns the spelling marks on (the
//             runner puts "AUS" there first);
//             subfolders are copied with their contents (a folder holding
//             only a dot file lists as empty)
// With ORV_UPDATE_SCREENS=1 the rows of `expected` are rewritten from what
// the editor showed (checks kept), for writing new cases.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "core/display.h"
#include "app/program_flow.h"
#include "platform/machine/cp437.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/key_notation.h"
#include "platform/machine/machine.h"

namespace fs = std::filesystem;
using namespace orv;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// The case's program directory: made fresh by mkdtemp (no name that
// another user of /tmp could have taken or laid a link under), removed on
// every way out of the case, a failed check included.
class ProgramDirectory {
 public:
  explicit ProgramDirectory(const std::string& tag) {
    std::string name = (fs::temp_directory_path() / ("orv-screen-" + tag + "-XXXXXX")).string();
    if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp " + name);
    path_ = name;
  }
  ~ProgramDirectory() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  ProgramDirectory(const ProgramDirectory&) = delete;
  ProgramDirectory& operator=(const ProgramDirectory&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// ORVELLED.CFG with some entries replaced: "NN text" sets entry NN.
std::string patchedConfig(const std::string& shipped, const std::vector<std::string>& patch) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : shipped) {
    if (c == '\n') {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  size_t start = 0;
  while (start < lines.size() && lines[start].compare(0, 7, "ANFANG:") != 0) ++start;
  for (const std::string& p : patch) {
    if (p.empty() || p[0] == '#') continue;
    size_t sp = p.find(' ');
    int entry = std::stoi(p.substr(0, sp));
    std::string value = sp == std::string::npos ? "" : p.substr(sp + 1);
    size_t idx = start + static_cast<size_t>(entry);
    if (idx < lines.size()) lines[idx] = utf8ToCp437(value);
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

struct Outcome {
  bool running = false;
  int status = 0;
};

class ScreenCase : public testing::Test {
 public:
  explicit ScreenCase(fs::path dir) : dir_(std::move(dir)) {}

  void TestBody() override {
    const fs::path source = ORV_SOURCE_DIR;
    const ProgramDirectory programDirectory(dir_.filename().string());
    const fs::path& prog = programDirectory.path();

    std::vector<std::string> patch;
    if (fs::exists(dir_ / "config")) patch = splitLines(readFile(dir_ / "config"));
    bool noConfig = !patch.empty() && patch[0] == "#keine";
    if (!noConfig)
      std::ofstream(prog / "ORVELLED.CFG", std::ios::binary)
          << patchedConfig(readFile(source / "data/ORVELLED.CFG"), patch);
    for (const char* f : {"ORVELLED.DOC", "ORVELLED.KAL"})
      if (fs::exists(source / "data" / f)) fs::copy_file(source / "data" / f, prog / f);
    if (fs::exists(dir_ / "manual")) {
      std::ofstream doc(prog / "ORVELLED.DOC", std::ios::binary | std::ios::trunc);
      for (const std::string& l : splitLines(readFile(dir_ / "manual"))) doc << utf8ToCp437(l) << "\r\n";
    }

    // The spelling marks are off unless a case turns them on with its own
    // files/.ORVELLED.RS: the other cases need no dictionary.
    std::ofstream(prog / ".ORVELLED.RS", std::ios::binary) << "AUS\r\n";
    if (fs::is_directory(dir_ / "files"))
      fs::copy(dir_ / "files", prog, fs::copy_options::recursive | fs::copy_options::overwrite_existing);

    MachineSetup setup;
    setup.environment["ORVELLED_DRIVES"] = "D=" + prog.string();
    setup.environment["ORVELLED_MEM"] = "64M";
    if (fs::exists(dir_ / "env"))
      for (const std::string& kv : splitLines(readFile(dir_ / "env"))) {
        size_t eq = kv.find('=');
        if (eq == std::string::npos) continue;
        std::string value = kv.substr(eq + 1);
        for (size_t at; (at = value.find("$PROG")) != std::string::npos;) value.replace(at, 5, prog.string());
        setup.environment[kv.substr(0, eq)] = value;
      }
    if (fs::exists(dir_ / "args")) {
      auto a = splitLines(readFile(dir_ / "args"));
      if (!a.empty()) {
        // The arguments as a shell splits them: at blanks, except inside
        // double quotes; the tail joins them with blanks.
        std::string arg;
        bool quoted = false, any = false;
        for (char ch : a[0] + " ") {
          if (ch == '"') {
            quoted = !quoted;
            any = true;
          } else if (ch == ' ' && !quoted) {
            if (any || !arg.empty()) setup.arguments.push_back(arg);
            arg.clear();
            any = false;
          } else {
            arg += ch;
          }
        }
        for (const std::string& w : setup.arguments)
          setup.commandTail += (setup.commandTail.empty() ? "" : " ") + w;
      }
    }
    setup.hostCwd = prog.string();

    HeadlessBackend backend;
    if (fs::exists(dir_ / "bios") && readFile(dir_ / "bios").rfind("mono", 0) == 0) {
      BiosFacts mono;
      mono.crtcPort = 0x3B4;
      backend.setBios(mono);
    }
    if (fs::exists(dir_ / "datum")) {
      int y = 0, m = 0, d = 0;
      if (std::sscanf(readFile(dir_ / "datum").c_str(), "%d-%d-%d", &y, &m, &d) == 3) backend.setTime(y, m, d, 10, 30);
    }
    backend.setScript(parseKeyScript(readFile(dir_ / "keys")));
    Machine machine(backend, setup);

    RunHooks hooks;
    const bool utf8 = fs::exists(dir_ / "zeichensatz") && readFile(dir_ / "zeichensatz").rfind("utf8", 0) == 0;
    if (fs::exists(dir_ / "doc") || utf8) {
      std::vector<std::string> doc;
      if (fs::exists(dir_ / "doc")) doc = splitLines(readFile(dir_ / "doc"));
      hooks.afterStartup = [doc, utf8](EditorState& s) {
        if (utf8) s.text.charset().useUnicode();
        for (size_t i = 0; i < doc.size(); ++i)
          s.text.setLine(static_cast<int32_t>(i + 1),
                         utf8 ? s.text.charset().fromUtf8(doc[i]) : utf8ToCp437(doc[i]));
        s.text.extendTo(std::max<int32_t>(1, static_cast<int32_t>(doc.size())));
        redrawWindow(s);
      };
    }
    Outcome outcome;
    try {
      outcome.status = runEditor(machine, hooks);
    } catch (const ScriptFinished&) {
      outcome.running = true;
    }
    keepFilesLeft(prog);
    compare(machine, backend, outcome);
  }

 private:
  fs::path dir_;
  struct LeftFile {
    bool exists = false;
    bool readOnly = false;
    std::string bytes;
  };
  std::map<std::string, LeftFile> left_;  // files named by the checks

  // The files the checks look at, taken before the program directory goes.
  void keepFilesLeft(const fs::path& prog) {
    if (!fs::exists(dir_ / "expected")) return;
    for (const std::string& l : splitLines(readFile(dir_ / "expected"))) {
      std::istringstream in(l);
      std::string what, name;
      in >> what >> name;
      if (what != "@datei" && what != "@fehlt" && what != "@nurlesen" && what != "@anfang") continue;
      LeftFile f;
      f.exists = fs::is_regular_file(prog / name);
      if (f.exists) {
        f.bytes = readFile(prog / name);
        f.readOnly = (fs::status(prog / name).permissions() & fs::perms::owner_write) == fs::perms::none;
      }
      left_[name] = f;
    }
  }

  void compare(Machine& machine, HeadlessBackend& backend, const Outcome& outcome) {
    std::vector<std::string> actual;
    for (int r = 1; r <= kRows; ++r) actual.push_back(rtrim(machine.screen.rowShown(r)));

    std::vector<std::string> expected =
        fs::exists(dir_ / "expected") ? splitLines(readFile(dir_ / "expected")) : std::vector<std::string>{};
    std::vector<std::string> rows, checks;
    for (const std::string& l : expected) (l.rfind("@", 0) == 0 ? checks : rows).push_back(l);

    if (const char* u = std::getenv("ORV_UPDATE_SCREENS"); u && std::string(u) == "1") {
      std::ofstream out(dir_ / "expected", std::ios::binary);
      for (const std::string& l : actual) out << l << "\n";
      for (const std::string& c : checks) out << c << "\n";
      return;
    }

    std::ostringstream diff;
    for (size_t i = 0; i < 25; ++i) {
      std::string want = i < rows.size() ? rtrim(rows[i]) : "";
      if (want != actual[i])
        diff << "row " << (i + 1) << "\n  expected |" << want << "|\n  actual   |" << actual[i] << "|\n";
    }
    EXPECT_TRUE(diff.str().empty()) << "screen differs in " << dir_.filename() << ":\n" << diff.str();

    const Screen& sc = machine.screen;
    for (const std::string& c : checks) {
      std::istringstream in(c);
      std::string what;
      in >> what;
      if (what == "@cursor") {
        int r = 0, col = 0;
        std::string vis;
        in >> r >> col >> vis;
        EXPECT_EQ(sc.cursor.row, r) << c;
        EXPECT_EQ(sc.cursor.col, col) << c;
        if (vis == "sichtbar") {
          EXPECT_TRUE(sc.cursor.visible) << c;
        } else if (vis == "unsichtbar") {
          EXPECT_FALSE(sc.cursor.visible) << c;
        }
      } else if (what == "@attr") {
        int r = 0, fg = 0, bg = 0;
        std::string cols;
        in >> r >> cols >> fg >> bg;
        int c1 = std::stoi(cols), c2 = c1;
        if (size_t dash = cols.find('-'); dash != std::string::npos) c2 = std::stoi(cols.substr(dash + 1));
        for (int col = c1; col <= c2; ++col) {
          const int a = sc.attrAt(r, col);
          const int fgGot = (a & 15) + ((a & 0x80) ? 16 : 0), bgGot = (a >> 4) & 7;
          if (a != makeAttr(fg, bg)) {
            ADD_FAILURE() << c << ": column " << col << " has " << fgGot << " on " << bgGot;
            break;
          }
        }
      } else if (what == "@status") {
        std::string v;
        in >> v;
        if (v == "läuft") {
          EXPECT_TRUE(outcome.running) << c;
        } else {
          EXPECT_FALSE(outcome.running) << c;
          EXPECT_EQ(outcome.status, std::stoi(v)) << c;
        }
      } else if (what == "@shape") {
        int a = 0, b = 0;
        in >> a >> b;
        EXPECT_EQ(sc.cursor.startLine, a) << c;
        EXPECT_EQ(sc.cursor.endLine, b) << c;
      } else if (what == "@beeps") {
        int n = 0;
        in >> n;
        EXPECT_EQ(backend.beeps, n) << c;
      } else if (what == "@shell") {
        int n = 0;
        in >> n;
        EXPECT_EQ(backend.shellRuns, n) << c;
      } else if (what == "@datei") {
        std::string name;
        in >> name;
        const LeftFile& f = left_[name];
        EXPECT_TRUE(f.exists) << c;
        EXPECT_TRUE(fs::exists(dir_ / name)) << c << ": the case has no file to compare with";
        EXPECT_EQ(f.bytes, readFile(dir_ / name)) << c;
      } else if (what == "@fehlt") {
        std::string name;
        in >> name;
        EXPECT_FALSE(left_[name].exists) << c;
      } else if (what == "@anfang") {
        // The file begins with the rest of the line (a file whose other
        // bytes differ at every save, such as a sealed one).
        std::string name, start;
        in >> name;
        std::getline(in >> std::ws, start);
        EXPECT_TRUE(left_[name].exists) << c;
        EXPECT_EQ(left_[name].bytes.substr(0, start.size()), start) << c;
      } else if (what == "@nurlesen") {
        std::string name, yes;
        in >> name >> yes;
        EXPECT_TRUE(left_[name].exists) << c;
        EXPECT_EQ(left_[name].readOnly, yes == "ja") << c;
      } else if (what == "@tones") {
        std::string list;
        in >> list;
        std::string got;
        for (int f : backend.tones) got += (got.empty() ? "" : ",") + std::to_string(f);
        EXPECT_EQ(got, list) << c;
      } else {
        ADD_FAILURE() << "unknown check " << c;
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const fs::path root = fs::path(ORV_SOURCE_DIR) / "tests/screens";
  std::vector<fs::path> cases;
  for (const auto& e : fs::directory_iterator(root))
    if (e.is_directory() && fs::exists(e.path() / "keys")) cases.push_back(e.path());
  std::sort(cases.begin(), cases.end());
  for (const fs::path& dir : cases) {
    testing::RegisterTest("Screens", dir.filename().string().c_str(), nullptr, nullptr, __FILE__,
                          __LINE__, [dir]() -> testing::Test* { return new ScreenCase(dir); });
  }
  return RUN_ALL_TESTS();
}

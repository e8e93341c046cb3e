// Replace all without questions where nearly every line has matches: "e" by
// "E" in the CR LF document the load benchmark uses (one letter in 26 of its
// words is an e). Times the run as one undo step through the replace window,
// then the journal's flush of what it recorded, and reports the journal's
// bytes and records for it against the text's size.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/program_flow.h"
#include "bench_document.h"
#include "bench_setup.h"
#include "edit/undo.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/key_notation.h"
#include "platform/machine/machine.h"
#include "scratch_dir.h"
#include "textops/replace.h"

namespace fs = std::filesystem;
using namespace orv;

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The records of a journal file, by their frames (length, sum, payload).
long recordsIn(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  long n = 0;
  for (size_t at = 0; bytes.size() - at >= 8; ++n) {
    const auto* f = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    const uint32_t length = f[0] | f[1] << 8 | f[2] << 16 | uint32_t{f[3]} << 24;
    if (length > bytes.size() - at - 8) break;
    at += 8 + length;
  }
  return n;
}

long statusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  return -1;
}

}  // namespace

// Usage: replace_bench [--lines N] [--no-journal] (N lines instead of 1.5
// million; the run without the journal, for what it costs).
int main(int argc, char** argv) {
  long fileLines = 1500000;
  bool journalOn = true;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--lines" && i + 1 < argc) fileLines = std::max(1L, std::atol(argv[++i]));
    else if (std::string(argv[i]) == "--no-journal") journalOn = false;
  }
  const fs::path dir = bench::makeScratchDirectory("replace-bench");
  const fs::path file = dir / "gross.txt";
  long chars = 0;
  {
    std::ofstream out(file, std::ios::binary);
    bench::DocumentShape shape;
    shape.lines = fileLines;
    chars = bench::writeBenchDocument(out, shape);
  }
  bench::copyShippedConfig(dir);

  MachineSetup setup = bench::documentSetup(dir, file);
  setup.environment["ORVELLED_MEM"] = std::to_string(fileLines / 2000000 + 2) + "G";
  HeadlessBackend backend;
  Machine machine(backend, setup);

  double replace = 0, flush = 0;
  long peakBefore = 0, peakAfter = 0;
  long matches = 0;
  int32_t lines = 0;
  std::string journal;
  RunHooks hooks;
  hooks.afterStartup = [&](EditorState& s) {
    lines = s.text.lineCount();
    for (int32_t n = 1; n <= lines; ++n)
      for (char c : s.text.line(n)) matches += c == 'e';
    startUndoHistory(s);
    // The journal's head made and in the file, as a second after the load.
    s.journal.flush();
    journal = s.journal.filePath();
    if (!journalOn) s.journal.removeFile();
    // The search term, the replacement, no questions.
    backend.setScript(parseKeyScript("\"e\" Enter \"E\" Enter \"N\""));
    s.view.curLine = s.view.topLine = 1;
    s.view.curCol = s.layout.leftMargin + 2;
    peakBefore = statusKb("VmHWM");
    const auto t = std::chrono::steady_clock::now();
    beginUndoStep(s, false);
    replaceDialog(s);
    endUndoStep(s);
    replace = seconds(t);
    const auto f = std::chrono::steady_clock::now();
    s.journal.flush();
    flush = seconds(f);
    peakAfter = statusKb("VmHWM");
    std::printf("undo steps: %zu\n", s.undo.groups.size());
  };
  try {
    runEditor(machine, hooks);
  } catch (const ScriptFinished&) {
  }
  // The journal is left behind: the run ends without saving.
  fs::path journalFile;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".J0") != std::string::npos) journalFile = e.path();
  std::error_code ec;
  const auto journalBytes = fs::file_size(journalFile, ec);
  std::printf("text: %d lines, %.1f MB of characters, %ld matches of e\n", lines, static_cast<double>(chars) / 1e6,
              matches);
  std::printf("replace all e by E, no questions: %.3f s\n", replace);
  std::printf("journal flush after it:           %.3f s\n", flush);
  std::printf("peak memory %.1f MB before the run, %.1f MB after\n", static_cast<double>(peakBefore) / 1024.0,
              static_cast<double>(peakAfter) / 1024.0);
  if (!ec)
    std::printf("journal: %.1f MB in %ld records (%.2f x the characters)\n", static_cast<double>(journalBytes) / 1e6,
                recordsIn(journalFile), static_cast<double>(journalBytes) / static_cast<double>(chars));
  else
    std::printf("journal file not found (%s)\n", journal.c_str());
  fs::remove_all(dir);
  return 0;
}

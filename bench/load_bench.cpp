// Loading a large document: a CR LF file of 1.5 million lines (65.8
// characters a line on average, some longer than the text width, every
// tenth line empty) named on the command line of the headless editor. The
// time runs from the start of the editor to its first wait for a key; the
// peak memory is the process's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/program_flow.h"
#include "bench_document.h"
#include "bench_setup.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/machine.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;
using namespace orv;

namespace {

constexpr long kLines = 1500000;

void makeFile(const fs::path& path, const bench::DocumentShape& shape) {
  std::ofstream out(path, std::ios::binary);
  const long chars = bench::writeBenchDocument(out, shape);
  std::printf("file: %ld lines, %.1f characters a line\n", shape.lines,
              static_cast<double>(chars) / static_cast<double>(shape.lines));
}

}  // namespace

// With "short" the lines are those of bench/compare's document: none
// longer than the width, none empty. A number loads the file that many
// times, each in a fresh editor (for a profile of the load alone); the
// median time is shown. --lines N writes N lines instead (60000000 in the
// short shape: the 4 GB file of compare, without the other editors).
// --utf8 writes a Linux text instead: LF line ends, every q a UTF-8 ä.
// oneline writes the 20 MB file of one line that compare opens (in a child
// process, so that the peak memory shown is the load's alone).
int main(int argc, char** argv) {
  bool compareShape = false;
  bool utf8 = false;
  bool oneLine = false;
  int loads = 1;
  long fileLines = kLines;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "short") compareShape = true;
    else if (std::string(argv[i]) == "--utf8") utf8 = true;
    else if (std::string(argv[i]) == "oneline") oneLine = true;
    else if (std::string(argv[i]) == "--lines" && i + 1 < argc) fileLines = std::max(1L, std::atol(argv[++i]));
    else loads = std::max(1, std::atoi(argv[i]));
  }
  const fs::path dir = bench::makeScratchDirectory("load-bench");
  const fs::path file = dir / (oneLine ? "oneline.txt" : "gross.txt");
  bench::DocumentShape shape = compareShape ? bench::DocumentShape{fileLines, 54, 25, 0} : bench::DocumentShape{fileLines};
  if (utf8) {
    shape.lineEnd = "\n";
    shape.umlauts = true;
  }
  if (oneLine) {
    shape = bench::DocumentShape{1, 20 * 1000 * 1000 - 2, 1, 0};
    if (utf8) shape.lineEnd = "\n";
    const pid_t child = ::fork();
    if (child == 0) {
      makeFile(file, shape);
      std::fflush(stdout);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
  } else {
    makeFile(file, shape);
  }
  bench::copyShippedConfig(dir);

  struct rusage before;
  ::getrusage(RUSAGE_SELF, &before);
  std::vector<double> times;
  int32_t lines = 0;
  int left = 0, right = 0;
  for (int k = 0; k < loads; ++k) {
    MachineSetup setup = bench::documentSetup(dir, file);
    // A budget the file fits in, as where the memory has room for it.
    if (fileLines != kLines) setup.environment["ORVELLED_MEM"] = std::to_string(fileLines / 7000000 + 2) + "G";
    HeadlessBackend backend;
    Machine machine(backend, setup);
    const auto t0 = std::chrono::steady_clock::now();
    double elapsed = 0;
    RunHooks hooks;
    hooks.afterStartup = [&](EditorState& s) {
      elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      lines = s.text.lineCount();
      left = s.layout.leftMargin;
      right = s.layout.rightMargin;
    };
    try {
      runEditor(machine, hooks);
    } catch (const ScriptFinished&) {
    }
    times.push_back(elapsed);
  }
  struct rusage after;
  ::getrusage(RUSAGE_SELF, &after);
  std::sort(times.begin(), times.end());
  std::fflush(stdout);
  std::printf("loaded: %d lines, margins %d..%d\n", lines, left, right);
  std::printf("time to the first key wait: %.3f s%s\n", times[times.size() / 2], loads > 1 ? " (median)" : "");
  std::printf("peak memory: %.1f MB (before the start %.1f MB), file %.1f MB\n", static_cast<double>(after.ru_maxrss) / 1024.0,
              static_cast<double>(before.ru_maxrss) / 1024.0, static_cast<double>(fs::file_size(file)) / 1e6);
  fs::remove_all(dir);
  return 0;
}

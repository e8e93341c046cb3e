// Loading a large document: a CR LF file of 1.5 million lines (65.8
// characters a line on average, some longer than the text width, every
// tenth line empty) named on the command line of the headless editor. The
// time runs from the start of the editor to its first wait for a key; the
// peak memory is the process's.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/program_flow.h"
#include "bench_document.h"
#include "platform/headless_backend.h"
#include "platform/machine.h"

namespace fs = std::filesystem;
using namespace orv;

namespace {

constexpr long kLines = 1500000;

void makeFile(const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  const long chars = bench::writeBenchDocument(out, {kLines});
  std::printf("file: %ld lines, %.1f characters a line\n", kLines,
              static_cast<double>(chars) / static_cast<double>(kLines));
}

}  // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / ("orv-load-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "gross.txt";
  makeFile(file);
  fs::copy_file(fs::path(__FILE__).parent_path().parent_path() / "data/ORVELLED.CFG", dir / "ORVELLED.CFG");

  MachineSetup setup;
  setup.environment["ORVELLED_DRIVES"] = "D=" + dir.string();
  setup.environment["ORVELLED_MEM"] = "1G";
  setup.hostCwd = dir.string();
  setup.commandTail = file.string();
  HeadlessBackend backend;
  Machine machine(backend, setup);

  struct rusage before;
  ::getrusage(RUSAGE_SELF, &before);
  const auto t0 = std::chrono::steady_clock::now();
  int32_t lines = 0;
  int left = 0, right = 0;
  double elapsed = 0;
  RunHooks hooks;
  hooks.afterStartup = [&](EditorState& s) {
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    lines = s.buffer.lineCount;
    left = s.layout.leftMargin;
    right = s.layout.rightMargin;
  };
  try {
    runEditor(machine, hooks);
  } catch (const ScriptFinished&) {
  }
  struct rusage after;
  ::getrusage(RUSAGE_SELF, &after);
  std::fflush(stdout);
  std::printf("loaded: %d lines, margins %d..%d\n", lines, left, right);
  std::printf("time to the first key wait: %.3f s\n", elapsed);
  std::printf("peak memory: %.1f MB (before the start %.1f MB), file %.1f MB\n", static_cast<double>(after.ru_maxrss) / 1024.0,
              static_cast<double>(before.ru_maxrss) / 1024.0, static_cast<double>(fs::file_size(file)) / 1e6);
  fs::remove_all(dir);
  return 0;
}

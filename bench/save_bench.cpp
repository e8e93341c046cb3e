// Saving a large document: the CR LF file of 1.5 million lines the load
// benchmark uses, changed by one typed character in the middle and saved
// over its file the way F2 does (backup copy, new file beside the old one,
// flushed to disk, renamed into place). Each save is timed from the call to
// the file on disk, with the processor time the editor and the kernel spent
// on it (the rest is waiting for the disk); beside it the time the disk
// alone needs for a write and flush of as many bytes, as the floor.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/program_flow.h"
#include "bench_document.h"
#include "bench_setup.h"
#include "edit/undo.h"
#include "files/loader.h"
#include "files/saver.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/machine.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;
using namespace orv;

namespace {

constexpr long kLines = 1500000;
constexpr int kSaves = 3;

double cpuSeconds() {
  struct rusage u;
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A plain write and flush of size bytes into dir.
double diskFloor(const fs::path& dir, size_t size) {
  const std::string bytes(size, 'x');
  const fs::path path = dir / "floor.tmp";
  const auto t = std::chrono::steady_clock::now();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  size_t done = 0;
  while (fd >= 0 && done < size) {
    const ssize_t n = ::write(fd, bytes.data() + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  const double d = seconds(t);
  fs::remove(path);
  return d;
}

}  // namespace

// Usage: save_bench [directory] (default the system's temporary directory;
// /dev/shm shows the editor's part without a disk).
int main(int argc, char** argv) {
  bool lf = false, utf8 = false, password = false;
  fs::path where = fs::temp_directory_path();
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--lf") lf = true;
    else if (std::string(argv[i]) == "--utf8") lf = utf8 = true;
    else if (std::string(argv[i]) == "--password") password = true;
    else where = argv[i];
  }
  const fs::path dir = bench::makeScratchDirectory("save-bench", where);
  const fs::path file = dir / "gross.txt";
  {
    std::ofstream out(file, std::ios::binary);
    bench::DocumentShape shape;
    shape.lines = kLines;
    if (lf) shape.lineEnd = "\n";
    shape.umlauts = utf8;
    bench::writeBenchDocument(out, shape);
  }
  const uintmax_t original = fs::file_size(file);
  bench::copyShippedConfig(dir);

  const MachineSetup setup = bench::documentSetup(dir, file);
  HeadlessBackend backend;
  Machine machine(backend, setup);

  std::vector<double> saves, cpus;
  bool saved = true;
  RunHooks hooks;
  hooks.afterStartup = [&](EditorState& s) {
    startUndoHistory(s);
    if (password) s.carried.documentPassword = "geheim";
    for (int i = 0; i < kSaves; ++i) {
      s.view.curLine = s.text.lineCount() / 2 + i;
      s.view.curCol = s.layout.leftMargin + 2;
      s.lastKey = KeyCode(1, 'x');
      handleKey(s);
      const auto t = std::chrono::steady_clock::now();
      const double cpu = cpuSeconds();
      saveDocument(s, 1, s.text.lineCount(), FileKind::Document, s.doc.path);
      saves.push_back(seconds(t));
      cpus.push_back(cpuSeconds() - cpu);
      saved = saved && !s.text.modified();
    }
  };
  try {
    runEditor(machine, hooks);
  } catch (const ScriptFinished&) {
  }

  const uintmax_t size = fs::file_size(file);
  const double floor = diskFloor(dir, static_cast<size_t>(size));
  std::printf("file: %.1f MB, saved %.1f MB (%s)\n", static_cast<double>(original) / 1e6,
              static_cast<double>(size) / 1e6, saved ? "saved" : "NOT SAVED");
  for (size_t i = 0; i < saves.size(); ++i)
    std::printf("save %zu: %.3f s (processor time %.3f s)\n", i + 1, saves[i], cpus[i]);
  std::sort(saves.begin(), saves.end());
  if (!saves.empty()) std::printf("median save: %.3f s\n", saves[saves.size() / 2]);
  std::printf("write and flush of as many bytes alone: %.3f s\n", floor);
  fs::remove_all(dir);
  return 0;
}

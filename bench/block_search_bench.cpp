// Block commands and search in a large document: the CR LF file of 1.5
// million lines the load benchmark uses, with a word that occurs only on its
// last line. Times a block copy and a block delete of 100 000 lines in the
// middle of the text (each one undo step), the undo and redo of the delete,
// and a search from the top that finds the word, against `grep -F -c` for
// the same word on the same file in the same run.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/program_flow.h"
#include "bench_document.h"
#include "bench_setup.h"
#include "edit/undo.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/machine.h"
#include "textops/block_transfer.h"
#include "textops/search.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;
using namespace orv;

namespace {

constexpr long kLines = 1500000;
constexpr int32_t kBlock = 100000;
const char* const kWord = "Zielwortxq";

void makeFile(const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  bench::writeBenchDocument(out, {kLines});
  out << "das letzte " << kWord << " steht hier\r\n";
}

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
  const fs::path dir = bench::makeScratchDirectory("block-bench");
  const fs::path file = dir / "gross.txt";
  makeFile(file);
  bench::copyShippedConfig(dir);

  const MachineSetup setup = bench::documentSetup(dir, file);
  HeadlessBackend backend;
  Machine machine(backend, setup);

  double copy = 0, del = 0, undo = 0, redo = 0, search = 0;
  int32_t lines = 0, foundLine = 0;
  RunHooks hooks;
  hooks.afterStartup = [&](EditorState& s) {
    lines = s.text.lineCount();
    // The block from the middle, copied to a line in the first half.
    s.text.setBlock(lines / 2, lines / 2 + kBlock - 1);
    s.view.curLine = lines / 4;
    s.view.topLine = s.view.curLine;
    // As in the main loop: each command one undo step.
    startUndoHistory(s);
    auto t = std::chrono::steady_clock::now();
    beginUndoStep(s, false);
    copyBlock(s);
    endUndoStep(s);
    copy = seconds(t);
    t = std::chrono::steady_clock::now();
    beginUndoStep(s, false);
    deleteBlock(s);
    endUndoStep(s);
    del = seconds(t);
    t = std::chrono::steady_clock::now();
    undoStep(s);
    undo = seconds(t);
    t = std::chrono::steady_clock::now();
    redoStep(s);
    redo = seconds(t);
    s.view.curLine = s.view.topLine = 1;
    s.view.curCol = s.layout.leftMargin + 2;
    t = std::chrono::steady_clock::now();
    searchForward(s, kWord, true);
    search = seconds(t);
    foundLine = s.view.curLine;
  };
  try {
    runEditor(machine, hooks);
  } catch (const ScriptFinished&) {
  }

  const std::string grep = "grep -F -c " + std::string(kWord) + " " + file.string() + " > /dev/null";
  const auto t = std::chrono::steady_clock::now();
  const int rc = std::system(grep.c_str());
  const double grepTime = seconds(t);

  std::printf("text: %d lines; word found on line %d\n", lines, foundLine);
  std::printf("block copy of %d lines:   %.1f ms\n", kBlock, copy * 1e3);
  std::printf("block delete of %d lines: %.1f ms\n", kBlock, del * 1e3);
  std::printf("undo of that delete:          %.1f ms\n", undo * 1e3);
  std::printf("redo of that delete:          %.1f ms\n", redo * 1e3);
  std::printf("search to the last line:      %.1f ms\n", search * 1e3);
  if (rc == 0)
    std::printf("grep -F -c on the file:       %.1f ms (search / grep = %.2f)\n", grepTime * 1e3, search / grepTime);
  else
    std::printf("grep -F -c did not run\n");
  fs::remove_all(dir);
  return 0;
}

// Editing in the middle of a large document: the CR LF file of 1.5 million
// lines the load benchmark uses. With undo journalling on, each key goes
// through the main loop's own handling (one undo step, or a typing run) and
// the screen is presented as the key wait would, and the document's
// journal takes its turn of the key wait (typing the page, a tenth of a
// second a key, it is due every second). Times Enter, deleting a
// line, joining with Backspace and typing a page (20 lines of 78
// characters, wrapping at the margin), each key on its own: the first key,
// the median and the worst; and Enter alternately at the top and in the
// middle, far from the change before; and of the page's keys those whose
// turn sent the journal's records on.
// Then the memory the undo history holds for that page, measured in the
// heap by dropping the history, against the peak memory of the process.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/program_flow.h"
#include "bench_document.h"
#include "bench_setup.h"
#include "core/display.h"
#include "edit/undo.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/machine.h"
#include "scratch_dir.h"
#include "ui/key_wait.h"

namespace fs = std::filesystem;
using namespace orv;

namespace {

constexpr long kLines = 1500000;
constexpr int kKeys = 400;
constexpr int kPageLines = 20;
constexpr int kPageWidth = 78;

struct Timing {
  double first = 0, median = 0, worst = 0;
  int count = 0;
};

Timing summarise(std::vector<double> t) {
  Timing r;
  if (t.empty()) return r;
  r.first = t.front();
  r.count = static_cast<int>(t.size());
  std::sort(t.begin(), t.end());
  r.median = t[t.size() / 2];
  r.worst = t.back();
  return r;
}

void print(const char* what, const Timing& t) {
  std::printf("%-28s first %7.3f ms  median %7.3f ms  worst %7.3f ms  (%d keys)\n", what, t.first * 1e3,
              t.median * 1e3, t.worst * 1e3, t.count);
}

// The cursor on line n, column col of the text, in the middle of the window.
void place(EditorState& s, int32_t n, int col) {
  s.view.curLine = n;
  s.view.topLine = n - kTextRows / 2 + 1;
  s.view.curCol = s.layout.leftMargin + 2 + col;
}

// The keys whose turn sent the journal's records on.
std::vector<double> journalTurns;

// One key as the main loop takes it, up to the next key wait's present
// and the journal's turn in that wait, when the editor takes the next key.
double pressKey(EditorState& s, const KeyCode& key) {
  const auto t = std::chrono::steady_clock::now();
  s.lastKey = key;
  s.lastKeyTime = s.machine.steadySeconds();
  handleKey(s);
  prepareKeyWait(s);
  s.machine.present();
  const bool pending = s.journal.hasPending();
  serviceJournal(s, false);
  const double d = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  if (pending && !s.journal.hasPending()) journalTurns.push_back(d);
  return d;
}

// Bytes the heap holds for the program, mapped blocks included.
size_t heapInUse() {
  const struct mallinfo2 m = ::mallinfo2();
  return m.uordblks + m.hblkhd;
}

long statusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  return -1;
}

// Words of the page, with blanks, so that the margin breaks between words.
std::string pageText() {
  static const char* const kWords[] = {"der",   "Text",  "wird", "an",    "der",    "Grenze", "umbrochen",
                                       "und",   "geht",  "auf",  "der",   "Zeile",  "weiter", "bis",
                                       "die",   "Seite", "voll", "ist",   "Absatz", "Wort"};
  std::string text;
  size_t w = 0;
  while (text.size() < static_cast<size_t>(kPageLines * kPageWidth)) {
    text += kWords[w++ % (sizeof kWords / sizeof kWords[0])];
    text += ' ';
  }
  text.resize(static_cast<size_t>(kPageLines * kPageWidth));
  return text;
}

}  // namespace

// Usage: edit_bench [--one-paragraph] [--lines N] (a document without
// empty lines: a join or a wrap carries words on through thousands of
// lines; N lines instead of 1.5 million, 60000000 for some 4 GB).
int main(int argc, char** argv) {
  bool oneParagraph = false;
  long fileLines = kLines;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--one-paragraph") oneParagraph = true;
    else if (std::string(argv[i]) == "--lines" && i + 1 < argc) fileLines = std::max(1L, std::atol(argv[++i]));
  }
  const fs::path dir = bench::makeScratchDirectory("edit-bench");
  const fs::path file = dir / "gross.txt";
  {
    std::ofstream out(file, std::ios::binary);
    bench::DocumentShape shape;
    shape.lines = fileLines;
    if (oneParagraph) shape.emptyEvery = 0;
    bench::writeBenchDocument(out, shape);
  }
  bench::copyShippedConfig(dir);

  MachineSetup setup = bench::documentSetup(dir, file);
  // A budget the file fits in, as where the memory has room for it.
  if (fileLines != kLines) setup.environment["ORVELLED_MEM"] = std::to_string(fileLines / 7000000 + 2) + "G";
  HeadlessBackend backend;
  Machine machine(backend, setup);

  Timing enter, del, join, typing, wraps, jump, journalled;
  int32_t lines = 0;
  size_t historyHeap = 0, historyCounted = 0, pageSteps = 0;
  int64_t storeBytes = 0;
  long peakBefore = 0, peakAfter = 0;
  RunHooks hooks;
  hooks.afterStartup = [&](EditorState& s) {
    lines = s.text.lineCount();
    const int32_t mid = lines / 2;
    startUndoHistory(s);
    std::vector<double> t;

    // Enter in the middle of a line, a fresh line each time.
    for (int i = 0; i < kKeys; ++i) {
      place(s, mid + 3 * i, 30);
      t.push_back(pressKey(s, KeyCode(1, '\r')));
    }
    enter = summarise(t);
    t.clear();

    for (int i = 0; i < kKeys; ++i) {
      place(s, mid + i, 10);
      t.push_back(pressKey(s, s.config.keyDeleteLine));
    }
    del = summarise(t);
    t.clear();

    // Backspace at the start of a line joins it to the one above, which
    // mostly re-breaks the rest of the paragraph.
    for (int i = 0; i < kKeys; ++i) {
      place(s, mid + 2 * i, 0);
      t.push_back(pressKey(s, KeyCode(1, '\b')));
    }
    join = summarise(t);
    t.clear();

    // Enter far from the last change: at the top, then in the middle again,
    // and so on.
    for (int i = 0; i < 6; ++i) {
      place(s, i % 2 == 0 ? 1000 + i : mid + i, 30);
      t.push_back(pressKey(s, KeyCode(1, '\r')));
    }
    jump = summarise(t);
    t.clear();

    // The journal file made and its head known, as after the first second
    // of typing: the page shows the journal's turns as they then are.
    s.journal.flush();

    // A page typed at the end of a line: every line of it wraps once.
    const int32_t at = mid + 5000;
    place(s, at, s.text.length(at));
    peakBefore = statusKb("VmHWM");
    const size_t groupsBefore = s.undo.groups.size();
    const std::string page = pageText();
    std::vector<double> wrapped;
    journalTurns.clear();
    for (char c : page) {
      const int32_t line = s.view.curLine;
      backend.advance(0.1);  // a brisk typist: one run, no pause
      const double d = pressKey(s, KeyCode(1, c));
      t.push_back(d);
      if (s.view.curLine != line) wrapped.push_back(d);
    }
    typing = summarise(t);
    wraps = summarise(wrapped);
    journalled = summarise(journalTurns);
    peakAfter = statusKb("VmHWM");
    storeBytes = s.text.bytesUsed() + s.text.store().wasteBytes();

    // What the history really holds: the heap it gives back when dropped.
    // The steps before the page (Enter, deletions, joins) go first.
    s.undo.groups.erase(s.undo.groups.begin(), s.undo.groups.begin() + static_cast<long>(groupsBefore));
    s.undo.groups.shrink_to_fit();
    pageSteps = s.undo.groups.size();
    for (const UndoGroup& g : s.undo.groups) historyCounted += g.bytes;
    const size_t with = heapInUse();
    s.text.setJournal(nullptr);
    s.undo = UndoHistory{};
    historyHeap = with - heapInUse();
  };
  try {
    runEditor(machine, hooks);
  } catch (const ScriptFinished&) {
  }

  std::printf("text: %d lines, cursor from line %d on\n", lines, lines / 2);
  print("Enter:", enter);
  print("delete line:", del);
  print("join with Backspace:", join);
  print("typing a page:", typing);
  print("  the keys that wrapped:", wraps);
  print("  the keys that journalled:", journalled);
  print("Enter half the text away:", jump);
  std::printf("undo history of the page: %.1f KB in the heap (%.1f KB counted by the history, %zu steps)\n",
              static_cast<double>(historyHeap) / 1024.0, static_cast<double>(historyCounted) / 1024.0, pageSteps);
  std::printf("peak memory %.1f MB before the page, %.1f MB after; store %.1f MB\n",
              static_cast<double>(peakBefore) / 1024.0, static_cast<double>(peakAfter) / 1024.0,
              static_cast<double>(storeBytes) / 1048576.0);
  std::printf("history / peak memory: %.2f %%\n",
              100.0 * static_cast<double>(historyHeap) / (static_cast<double>(peakBefore) * 1024.0));
  fs::remove_all(dir);
  return 0;
}

// key_storm: runs the key storm from the command line.
//   key_storm [--seed N] [--runs N] [--steps N] [--minutes M] [--budget B]
//             [--end-keys 0|1] [--out DIR] [--shrink SECONDS]
//             [--text paragraph|large] [--config ORVELLED.CFG]
//   key_storm --replay DIR      replays a case folder it wrote
// Runs go through the seeds N, N+1, ... until --runs or --minutes is used
// up. A broken invariant stops it: the failing run is shortened and written
// as a screen-test case folder below --out. --text starts every run with
// one long paragraph (a single line the load breaks) or with as large a
// document as the budget takes, instead of the text the seed picks (and
// without --budget, a budget of 1 MB).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/machine/machine.h"
#include "storm/rng.h"
#include "storm/storm.h"

#if defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define ORV_HAVE_SANITIZER_CALLBACK 1
#endif
#endif

namespace fs = std::filesystem;
using namespace orv;
using namespace orv::storm;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int replayCase(const fs::path& dir) {
  RunSetup setup;
  setup.startTextSet = true;
  if (fs::exists(dir / "files/START.TXT")) setup.startText = readFile(dir / "files/START.TXT");
  if (fs::exists(dir / "files/ORVELLED.CFG")) setup.config = readFile(dir / "files/ORVELLED.CFG");
  std::istringstream env(readFile(dir / "env"));
  for (std::string l; std::getline(env, l);)
    if (l.rfind("ORVELLED_MEM=", 0) == 0) setup.budget = parseMemorySize(l.substr(13));
  setup.endKeys = 1;
  const std::vector<ScriptStep> script = parseKeyScript(readFile(dir / "keys"));
  setup.steps = static_cast<long>(script.size());
  const RunResult r = runStorm(setup, &script);
  std::printf("%ld steps, %ld checks: %s\n%s", r.steps, r.checks, r.fault.empty() ? "all invariants hold" : r.fault.c_str(),
              r.screenAtFault.c_str());
  return r.fault.empty() ? 0 : 1;
}

// The start texts of --text, made from the seed (CP437, CR LF).
std::string startTextOfKind(const std::string& kind, uint64_t seed, int64_t budget) {
  static const char* words[] = {"der", "Text", "und", "\x84rger", "Stra\xE1" "e", "ein", "Wort", "x",
                                "Zeilenumbruch", "\x15" "3", "ORVELL", "ab-cd", "Fu\xE1", "9,50",
                                "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww"};
  storm::Rng r{seed * 31 + 5};
  // What the budget holds once the text is broken and edited a little.
  const int64_t room = std::max<int64_t>(2000, (budget - 15000) / 3);
  std::string out;
  if (kind == "paragraph") {
    std::string line;
    while (static_cast<int64_t>(line.size()) * 2 < room && line.size() < 60000)
      line += std::string(line.empty() ? "" : " ") + words[r.below(static_cast<int>(std::size(words)) - 1)];
    return line + "\r\n";
  }
  for (int64_t lines = 1;; ++lines) {
    std::string line;
    const size_t len = r.below(10) == 0 ? 0 : 20 + r.below(59);
    while (line.size() < len) line += std::string(line.empty() ? "" : " ") + words[r.below(static_cast<int>(std::size(words)))];
    line.resize(std::min<size_t>(line.size(), 78));
    if (static_cast<int64_t>(out.size() + line.size()) + 16 * lines > room) break;
    out += line + "\r\n";
  }
  return out;
}

#ifdef ORV_HAVE_SANITIZER_CALLBACK
// A sanitizer report ends the process; the seed that caused it is all the
// death callback can still tell.
uint64_t gSeedRunning = 0;
void onSanitizerDeath() {
  std::fprintf(stderr, "key storm: sanitizer report in the run of seed %llu (replay: key_storm --seed %llu --runs 1)\n",
               static_cast<unsigned long long>(gSeedRunning), static_cast<unsigned long long>(gSeedRunning));
}
#endif

}  // namespace

int main(int argc, char** argv) {
  uint64_t seed = 1;
  long runs = -1, steps = 3000;
  double minutes = 0, shrinkSeconds = 30;
  int64_t budget = 0;
  int endKeys = -1;
  std::string out = ".";
  std::string text, config;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!v) {
      std::fprintf(stderr, "key_storm: %s needs a value\n", a.c_str());
      return 2;
    }
    ++i;
    if (a == "--seed") seed = std::stoull(v);
    else if (a == "--runs") runs = std::stol(v);
    else if (a == "--steps") steps = std::stol(v);
    else if (a == "--minutes") minutes = std::stod(v);
    else if (a == "--budget") budget = parseMemorySize(v);
    else if (a == "--end-keys") endKeys = std::stoi(v);
    else if (a == "--out") out = v;
    else if (a == "--shrink") shrinkSeconds = std::stod(v);
    else if (a == "--text" && (std::strcmp(v, "paragraph") == 0 || std::strcmp(v, "large") == 0)) text = v;
    else if (a == "--replay") return replayCase(v);
    else if (a == "--config") config = readFile(v);
    else {
      std::fprintf(stderr, "key_storm: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (runs < 0 && minutes <= 0) runs = 10;
#ifdef ORV_HAVE_SANITIZER_CALLBACK
  __sanitizer_set_death_callback(onSanitizerDeath);
#endif
  const auto t0 = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
  long done = 0, totalSteps = 0, totalChecks = 0, ended = 0;
  for (uint64_t s = seed;; ++s) {
    if (runs >= 0 && done >= runs) break;
    if (minutes > 0 && elapsed() >= minutes * 60) break;
#ifdef ORV_HAVE_SANITIZER_CALLBACK
    gSeedRunning = s;
#endif
    RunSetup setup;
    setup.seed = s;
    setup.steps = steps;
    setup.budget = budget;
    setup.endKeys = endKeys;
    setup.config = config;
    if (!text.empty()) {
      // The budget the seed would pick, so that the text is made to fit it.
      if (setup.budget == 0) setup.budget = int64_t{1} << 20;
      setup.startText = startTextOfKind(text, s, setup.budget);
      setup.startTextSet = true;
    }
    const RunResult r = runStorm(setup);
    ++done;
    totalSteps += r.steps;
    totalChecks += r.checks;
    ended += r.ended ? 1 : 0;
    if (!r.fault.empty()) {
      std::printf("seed %llu, budget %lld, %s end keys: after %ld steps: %s\n", static_cast<unsigned long long>(s),
                  static_cast<long long>(r.setup.budget), r.setup.endKeys == 1 ? "with" : "without", r.steps,
                  r.fault.c_str());
      const std::vector<ScriptStep> shortest = shrinkScript(r.setup, r.script, shrinkSeconds);
      std::printf("shortened to %zu steps: %s\n", shortest.size(), writeCase(out, r, shortest).c_str());
      return 1;
    }
  }
  std::printf("key storm: %ld runs (%ld ended by their keys), %ld steps, %ld invariant checks, %.1f s: all invariants hold\n",
              done, ended, totalSteps, totalChecks, elapsed());
  return 0;
}

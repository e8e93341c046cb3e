// The key storm: random keys from the whole key set, clicks and drags, and
// waits past the clock event, fed to the editor on the headless backend
// with a small memory budget, the invariants checked before every key wait
// of the main loop. One seed gives one run, the same on every machine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/key_notation.h"

namespace orv::storm {

struct RunSetup {
  uint64_t seed = 1;
  long steps = 2000;        // keys, clicks and waits at most
  int64_t budget = 0;       // ORVELLED_MEM in bytes; 0 = picked by the seed
  int endKeys = -1;         // 1: exit, load and new-document keys too; 0: without; -1: by the seed
  std::string startText;    // the document named on the command line (CP437, CR LF); chosen by the seed when unset
  bool startTextSet = false;
  std::string config;       // ORVELLED.CFG of the run; empty: the shipped one
};

struct RunResult {
  long steps = 0;            // steps fed
  long checks = 0;           // invariant checks made
  bool ended = false;        // the editor ended by itself
  std::string fault;         // empty when the run held
  std::string screenAtFault;  // the 25 rows (UTF-8) when the fault was seen
  std::vector<ScriptStep> script;  // what was fed, up to the fault
  RunSetup setup;            // with everything the seed picked
};

// One run from its seed; when replay is given, exactly those steps instead.
RunResult runStorm(const RunSetup& setup, const std::vector<ScriptStep>* replay = nullptr);

// Fewer steps that still break an invariant; stops after maxSeconds.
std::vector<ScriptStep> shrinkScript(const RunSetup& setup, std::vector<ScriptStep> script, double maxSeconds);

// Writes a screen-test case folder (keys, args, env, files/) that replays
// the run; returns its path.
std::string writeCase(const std::string& dir, const RunResult& r, const std::vector<ScriptStep>& script);

}  // namespace orv::storm

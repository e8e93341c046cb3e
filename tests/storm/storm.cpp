/*
 * Drives the editor with random or replayed input and reports the first broken invariant. runStorm
 * fills the open settings from the seed, builds a throwaway program folder, and runs the editor on
 * a backend that asks for one step per poll; the steps come from the weighted key generator or
 * from a given script. Hooks inside the editor check its state between keys, and a fault leaves
 * the editor as an exception that ends the run. The steps fed are recorded, so shrinkScript can
 * rerun ever shorter versions and writeCase can store the result as a replayable case.
 */
#include "storm/storm.h"
#include "storm/rng.h"

#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "app/program_flow.h"
#include "edit/undo.h"
#include "platform/machine/cp437.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/machine.h"
#include "storm/invariants.h"

namespace fs = std::filesystem;

namespace orv::storm {

namespace {

// runStorm draws the index with below(8), so a change in the number of entries must be made there
// too.
const int64_t kBudgets[] = {16 * 1024, 20 * 1024, 32 * 1024, 48 * 1024, 64 * 1024, 128 * 1024, 256 * 1024, 1024 * 1024};

// Each token is parsed once and kept. The returned reference stays valid while the map grows,
// because unordered_map never moves its elements and nothing is erased. Only the first step of a
// token counts, and a token that parses to nothing throws from at(0).
const ScriptStep& stepFor(const std::string& token) {
  static std::unordered_map<std::string, ScriptStep> cache;
  auto it = cache.find(token);
  if (it == cache.end()) it = cache.emplace(token, parseKeyScript(token).at(0)).first;
  return it->second;
}

std::string codeToken(int c) { return "Code:" + std::to_string(c); }

// The whole key set, weighted towards editing so that texts grow, fill
// and wrap; every dialog key is in it, so a new dialog joins the storm as
// soon as its key is bound.
class KeyGenerator {
 public:
  // The seed is scrambled first, so the keys do not repeat the number stream with which runStorm
  // picks its settings from the plain seed. The click and drag entries capture this, so the
  // generator must stay where it was built and not be copied or moved.
  KeyGenerator(uint64_t seed, bool endKeys) : rng_{seed * 0x2545F4914F6CDD1DULL + 7}, endKeys_(endKeys) {
    // Weights are shares of total_, not percentages: they add up to 935, so the printable
    // characters at 300 make up about a third of the draws. A new entry lowers the share of all
    // others.
    auto add = [this](int weight, std::function<std::string(Rng&)> make) { table_.push_back({weight, std::move(make)}); total_ += weight; };
    auto one = [](std::vector<std::string> names) {
      return [names](Rng& r) { return names[static_cast<size_t>(r.below(static_cast<int>(names.size())))]; };
    };
    add(300, [](Rng& r) { return codeToken(r.between(33, 126)); });
    add(70, [](Rng&) { return std::string("Leer"); });
    add(20, one({"ä", "ö", "ü", "Ä", "Ö", "Ü", "ß", "§"}));
    add(15, [](Rng& r) { return codeToken(r.between(128, 254)); });
    add(80, one({"Enter"}));
    add(40, one({"Rück"}));
    add(40, one({"Entf"}));
    add(15, one({"Tab", "Shift+Tab"}));
    add(90, one({"Hoch", "Runter", "Links", "Rechts"}));
    add(25, one({"Pos1", "Ende", "Bild_hoch", "Bild_runter"}));
    add(20, one({"Strg+Links", "Strg+Rechts", "Strg+Pos1", "Strg+Ende", "Strg+Bild_hoch", "Strg+Bild_runter"}));
    add(8, one({"Einfg"}));
    add(25, one({"Esc"}));
    add(35, [](Rng& r) { return "Strg+" + std::string(1, static_cast<char>('A' + r.below(26))); });
    // Three of the six prefixes are empty, so half of the function keys come plain and each
    // modifier gets a sixth.
    add(12, [](Rng& r) {
      const char* mods[] = {"", "", "", "Shift+", "Strg+", "Alt+"};
      return mods[r.below(6)] + std::string("F") + std::to_string(r.between(1, 10));
    });
    add(14, [](Rng& r) { return "Alt+" + std::string(1, static_cast<char>('A' + r.below(26))); });
    add(3, [](Rng& r) { return "Alt+" + std::to_string(r.below(10)); });
    // Shift+Runter stands twice, so a selection grows downwards two times out of three.
    add(45, one({"Shift+Runter", "Shift+Runter", "Shift+Hoch"}));
    add(6, one({"Strg+Alt+L", "Strg+Alt+R", "Strg+Alt+Z", "Strg+Alt+B", "Strg+Alt+A"}));
    add(4, [](Rng& r) { return codeToken(r.between(1, 255)); });
    add(4, [](Rng& r) { return "Code:0+" + std::to_string(r.between(1, 255)); });
    add(20, one({"Code:0+14", "Code:0+162"}));  // undo and redo
    add(4, one({"Warte:21"}));
    add(2, one({"Warte:1"}));
    add(30, [this](Rng& r) { return click(r); });
    add(8, [this](Rng& r) { return drag(r); });
  }

  // The end keys of this configuration, to leave out when asked.
  void setEndKeys(std::vector<std::string> codes) { endCodes_ = std::move(codes); }

  // Steps queued by drag go out before anything new is drawn, so no other key falls into the
  // middle of a drag. They skip the end-key test, which is only about keys.
  ScriptStep next() {
    for (;;) {
      if (!pending_.empty()) {
        std::string t = pending_.front();
        pending_.pop_front();
        return stepFor(t);
      }
      // Walks the table, taking off each weight until the rest falls inside an entry. A pick of
      // 310 is past the first 300, leaves 10, and 10 is below 70, so the second entry, "Leer", is
      // taken.
      int pick = rng_.below(total_);
      size_t k = 0;
      while (pick >= table_[k].weight) pick -= table_[k++].weight;
      const std::string token = table_[k].make(rng_);
      if (token.empty()) continue;
      const ScriptStep& step = stepFor(token);
      // The parsed code is compared, not the token, so an end key is also caught when a random
      // "Code:" token spells it. Until setEndKeys has been called the list is empty and nothing is
      // held back.
      if (!endKeys_ && step.kind == ScriptStep::Kind::Key &&
          std::find(endCodes_.begin(), endCodes_.end(), step.key.code) != endCodes_.end())
        continue;
      return step;
    }
  }

 private:
  struct Entry {
    int weight;
    std::function<std::string(Rng&)> make;
  };
  Rng rng_;
  bool endKeys_;
  std::vector<Entry> table_;
  int total_ = 0;
  std::deque<std::string> pending_;
  std::vector<std::string> endCodes_;

  // Without the end keys the key lines are not clicked either: they hold
  // "Laden", "Neu" and "Ende".
  int row(Rng& r) { return r.between(1, endKeys_ ? 25 : 23); }

  std::string click(Rng& r) {
    const int button = r.chance(85) ? 1 : 2;
    return "Maus:" + std::to_string(row(r)) + "," + std::to_string(r.between(1, 80)) + "," + std::to_string(button);
  }

  // A held button moved over a few cells: the margin drag in the ruler,
  // the scroll-bar thumb, a text selection.
  std::string drag(Rng& r) {
    // Returns the press and queues 2 to 8 further positions with the same button, 3 to 9 mouse
    // steps in all.
    int rw = row(r), col = r.between(1, 80);
    const int steps = r.between(2, 8);
    std::string first = "Maus:" + std::to_string(rw) + "," + std::to_string(col) + ",1";
    for (int i = 0; i < steps; ++i) {
      // The row limit matches row(), so a drag that starts above the key lines cannot wander into
      // them when the end keys are left out.
      rw = std::clamp(rw + r.between(-2, 2), 1, endKeys_ ? 25 : 23);
      col = std::clamp(col + r.between(-6, 6), 1, 80);
      pending_.push_back("Maus:" + std::to_string(rw) + "," + std::to_string(col) + ",1");
    }
    return first;
  }
};

// The headless backend fed one step at a time from a generator or a replay.
class StormBackend : public HeadlessBackend {
 public:
  std::function<std::optional<ScriptStep>()> source;
  std::vector<ScriptStep> fed;

  // The step is recorded before it is delivered, so the one that sets off a fault is the last in
  // fed. An empty source throws ScriptFinished, which unwinds the editor back to runStorm.
  InputEvent poll(int timeoutMs) override {
    std::optional<ScriptStep> step = source();
    if (!step) throw ScriptFinished{};
    fed.push_back(*step);
    setScript({*step});
    return HeadlessBackend::poll(timeoutMs);
  }
};

// Not derived from std::exception, so a handler for that type does not catch it and runStorm can
// tell it from an exception of the editor.
struct Fault {
  std::string what;
};

// A text that fits the budget whole once re-broken (a load cut short by
// memory is the loader's own case, not the storm's start).
std::string randomStartText(Rng& r, int64_t budget) {
  // At 16 KiB this leaves (16384 - 15000) / 3 = 461 bytes, enough for seven empty lines by the
  // estimate below. A budget under 15000 leaves nothing, and the text stays empty.
  const int64_t room = (budget - 15000) / 3;
  // CP437 bytes. Some literals are split because a hex escape would swallow a following digit or a
  // letter such as the "e". The draw below(14) must match the number of words.
  static const char* words[] = {"der", "Text", "und", "\x84rger", "Stra\xE1" "e", "ein", "Wort", "x",
                                "Zeilenumbruch", "\x15" "3", "ORVELL", "ab-cd", "Fu\xE1", "9,50"};
  std::string out;
  const int lines = r.between(0, 150);
  for (int i = 0; i < lines; ++i) {
    const int len = r.chance(10) ? r.between(60, 300) : r.between(0, 70);
    std::string line;
    while (static_cast<int>(line.size()) < len) {
      if (!line.empty()) line += r.chance(10) ? "  " : " ";
      // Now and then a run of 20 to 90 letters without a space, which offers no blank to wrap at.
      line += r.chance(3) ? std::string(static_cast<size_t>(r.between(20, 90)), 'w') : words[r.below(14)];
    }
    // Counts the bytes so far plus 64 for each line and for every full 40 bytes of this one. The
    // first line that does not fit ends the text.
    if (static_cast<int64_t>(out.size() + line.size()) + 64 * (i + 1 + static_cast<int64_t>(line.size()) / 40) > room) break;
    out += line + "\r\n";
  }
  return out;
}

}  // namespace

RunResult runStorm(const RunSetup& given, const std::vector<ScriptStep>* replay) {
  RunResult result;
  result.setup = given;
  RunSetup& setup = result.setup;
  // Only open settings use up a draw, so the order of these picks is part of what a seed means:
  // fixing the budget by hand shifts the later draws. The filled setup goes back in the result,
  // and a rerun with it draws nothing.
  Rng pick{setup.seed};
  if (setup.budget == 0) setup.budget = kBudgets[pick.below(8)];
  if (setup.endKeys < 0) setup.endKeys = pick.chance(50) ? 1 : 0;
  // A flag of its own, because an empty text is a valid choice and must not be drawn again on a
  // rerun.
  if (!setup.startTextSet) {
    setup.startText = pick.chance(70) ? randomStartText(pick, setup.budget) : std::string();
    setup.startTextSet = true;
  }

  const fs::path source = ORV_SOURCE_DIR;
  // mkdtemp: a fresh directory no other user of /tmp can have prepared.
  std::string progName = (fs::temp_directory_path() / ("orv-storm-" + std::to_string(setup.seed) + "-XXXXXX")).string();
  // mkdtemp writes the final name over the X's in place, so progName is the real folder only after
  // this call.
  if (::mkdtemp(progName.data()) == nullptr) throw std::runtime_error("mkdtemp " + progName);
  const fs::path prog = progName;
  fs::create_directories(prog / "c");
  for (const char* f : {"ORVELLED.CFG", "ORVELLED.DOC", "ORVELLED.KAL"})
    if (fs::exists(source / "data" / f)) fs::copy_file(source / "data" / f, prog / f);
  // Comes after the copy and truncates, so a given configuration replaces the shipped one. The
  // temporary stream closes at the end of the statement, before the editor starts.
  if (!setup.config.empty()) std::ofstream(prog / "ORVELLED.CFG", std::ios::binary | std::ios::trunc) << setup.config;
  if (!setup.startText.empty()) std::ofstream(prog / "START.TXT", std::ios::binary) << setup.startText;

  MachineSetup ms;
  // Every drive the storm can reach lies in its own folder, so no save
  // lands anywhere else.
  ms.environment["ORVELLED_DRIVES"] = "C=" + (prog / "c").string() + ";D=" + prog.string();
  ms.environment["ORVELLED_MEM"] = std::to_string(setup.budget);
  for (int p = 1; p <= 3; ++p)
    ms.environment["ORVELLED_LPT" + std::to_string(p)] = (prog / ("lpt" + std::to_string(p))).string();
  if (!setup.startText.empty()) ms.commandTail = "START.TXT";
  ms.hostCwd = prog.string();

  StormBackend backend;
  KeyGenerator keys(setup.seed, setup.endKeys == 1);
  size_t replayAt = 0;
  backend.source = [&]() -> std::optional<ScriptStep> {
    // Holds for a replay as well: a script longer than setup.steps is cut off there.
    if (static_cast<long>(backend.fed.size()) >= setup.steps) return std::nullopt;
    if (replay) {
      if (replayAt >= replay->size()) return std::nullopt;
      return (*replay)[replayAt++];
    }
    return keys.next();
  };
  Machine machine(backend, ms);
  StartScreen start;
  RunHooks hooks;
  hooks.afterStartup = [&](EditorState& s) {
    start = takeStartScreen(s);
    keys.setEndKeys({s.config.keyExit, s.config.keyLoad, s.config.keyNewDoc});
  };
  hooks.betweenKeys = [&](EditorState& s) {
    ++result.checks;
    std::string fault = checkInvariants(s, start);
    // Now and then an undo and a redo between two keys: they must leave
    // the text as it was.
    if (fault.empty() && result.checks % 16 == 0 && s.undo.position > 0) {
      std::vector<std::string> before;
      for (int32_t n = 1; n <= s.text.lineCount() + 1; ++n) before.push_back(s.text.lineCopy(n));
      const int32_t countBefore = s.text.lineCount();
      undoStep(s);
      redoStep(s);
      std::vector<std::string> after;
      for (int32_t n = 1; n <= s.text.lineCount() + 1; ++n) after.push_back(s.text.lineCopy(n));
      if (after != before || s.text.lineCount() != countBefore) fault = "undo then redo changed the text";
    }
    if (!fault.empty()) {
      // The screen is saved before the throw, while the editor state is still there to read.
      for (int r = 1; r <= kRows; ++r) result.screenAtFault += cp437ToUtf8(s.machine.screen.rowText(r)) + "\n";
      throw Fault{fault};
    }
  };
  // ended is set only when the editor returns by itself. Running out of steps sets neither ended
  // nor fault, while a standard exception counts as a fault and can be shrunk like one.
  try {
    runEditor(machine, hooks);
    result.ended = true;
  } catch (const ScriptFinished&) {
  } catch (const Fault& f) {
    result.fault = f.what;
  } catch (const std::exception& e) {
    result.fault = std::string("exception: ") + e.what();
  }
  // Must be read before the next line moves the steps away.
  result.steps = static_cast<long>(backend.fed.size());
  result.script = std::move(backend.fed);
  std::error_code ec;
  // With an error code, a folder that cannot be removed does not throw and cost the result.
  fs::remove_all(prog, ec);
  return result;
}

namespace {

// A fault without its numbers and screen rows, to tell whether a shorter
// script still shows the same fault.
std::string faultKind(const std::string& f) {
  // "row 12 off by 3|..." and "row 7 off by 1|..." both become "row  off by ", so they count as
  // the same fault.
  std::string k;
  for (char c : f.substr(0, f.find('|'))) {
    if (c >= '0' && c <= '9') continue;
    k += c;
  }
  return k;
}

}  // namespace

// Cuts out blocks of steps, half the script at first, and keeps each cut after which the same kind
// of fault still shows. A script that does not fault on the first rerun comes back unchanged. The
// time is checked between runs, so the last run may go past the limit.
std::vector<ScriptStep> shrinkScript(const RunSetup& setup, std::vector<ScriptStep> script, double maxSeconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
  RunSetup s = setup;
  s.steps = static_cast<long>(script.size());
  const RunResult first = runStorm(s, &script);
  if (first.fault.empty()) return script;
  const std::string kind = faultKind(first.fault);
  script = first.script;
  size_t chunk = script.size() / 2;
  while (chunk >= 1 && std::chrono::steady_clock::now() < until) {
    bool progress = false;
    for (size_t i = 0; i < script.size() && std::chrono::steady_clock::now() < until;) {
      // The candidate is the script without the steps from i up to i + chunk: with 10 steps, i = 0
      // and chunk 5, steps 5 to 9 remain.
      std::vector<ScriptStep> cand(script.begin(), script.begin() + static_cast<long>(i));
      cand.insert(cand.end(), script.begin() + static_cast<long>(std::min(script.size(), i + chunk)), script.end());
      const RunResult r = runStorm(s, &cand);
      if (!r.fault.empty() && faultKind(r.fault) == kind) {
        // Takes what was really fed, which may end even earlier than the candidate. i stays put,
        // since the next block has moved up to it.
        script = r.script;
        progress = true;
      } else {
        i += chunk;
      }
    }
    // The same size is tried again until a whole pass removes nothing; halving 1 gives 0 and ends
    // the loop.
    if (!progress) chunk /= 2;
  }
  return script;
}

// The script is passed apart from the result, so a shrunk one can be stored with the settings and
// fault of the original run. r.setup must be the filled one, as its budget goes into env.
std::string writeCase(const std::string& dir, const RunResult& r, const std::vector<ScriptStep>& script) {
  const fs::path out = fs::path(dir) / ("sturm_" + std::to_string(r.setup.seed));
  fs::create_directories(out);
  std::ofstream keys(out / "keys", std::ios::binary);
  keys << "# key storm, seed " << r.setup.seed << ", budget " << r.setup.budget << " bytes, "
       << (r.setup.endKeys == 1 ? "with" : "without") << " the end keys\n";
  keys << "# " << r.fault.substr(0, r.fault.find('|')) << "\n";
  int onLine = 0;
  for (const ScriptStep& st : script) {
    keys << printKeyScript({st});
    keys << (++onLine % 16 == 0 ? "\n" : " ");
  }
  keys << "\n";
  std::ofstream(out / "env", std::ios::binary) << "ORVELLED_MEM=" << r.setup.budget << "\n";
  if (!r.setup.config.empty()) {
    fs::create_directories(out / "files");
    std::ofstream(out / "files" / "ORVELLED.CFG", std::ios::binary) << r.setup.config;
  }
  // The file and the argument naming it are written together or not at all, just as runStorm sets
  // the command tail only for a text that is not empty.
  if (!r.setup.startText.empty()) {
    fs::create_directories(out / "files");
    std::ofstream(out / "files" / "START.TXT", std::ios::binary) << r.setup.startText;
    std::ofstream(out / "args", std::ios::binary) << "START.TXT\n";
  }
  return out.string();
}

}  // namespace orv::storm

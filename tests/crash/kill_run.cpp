// Kills the editor with SIGKILL at random moments of a typing run (also
// while it saves and while it works on a big block), starts it again,
// answers J and checks what came back:
//   - the file on the disk is one that was saved, whole;
//   - the text is one the typing went through (nothing doubled, nothing
//     misread), and not older than the last moment the journal was seen to
//     hold everything typed (the run pauses now and then and waits for it).
// A run prints how long the journal took at those pauses to catch up.
//
//   kill_run [--seed N] [--runs N] [--keys N] [--verbose]
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/document.h"
#include "core/journal.h"
#include "core/journal_records.h"
#include "term/pty.h"

namespace {

using orvtest::PtySession;
using orvtest::TempDir;
using Clock = std::chrono::steady_clock;

const std::string kProgramDir = std::string(ORV_SOURCE_DIR) + "/data";
constexpr int kWaitMs = 10000;  // a condition that takes longer is a failure

struct Options {
  unsigned seed = 1;
  int runs = 100;
  int keys = 120;
  bool verbose = false;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// The file's lines as a load takes them (CR LF; the last line is what
// follows the last CR LF) and the file a save makes of lines.
std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t e; (e = bytes.find("\r\n", at)) != std::string::npos; at = e + 2) lines.push_back(bytes.substr(at, e - at));
  lines.push_back(bytes.substr(at));
  return lines;
}

std::string bytesOf(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i + 1 < lines.size(); ++i) out += lines[i] + "\r\n";
  return out + lines.back();
}

// What a start on the journal would restore: the file's text with the
// journal's records made again; none when the journal does not read.
std::optional<std::string> journalled(const std::string& file, const std::string& journal) {
  const orv::JournalContents c = orv::readJournalRecords(journal);
  if (!c.head) return std::nullopt;
  const std::vector<std::string> base = linesOf(file);
  orv::Document d;
  d.reset(static_cast<int32_t>(base.size()) + 100000);
  for (size_t i = 0; i < base.size(); ++i) d.setLine(static_cast<int32_t>(i + 1), base[i]);
  d.extendTo(static_cast<int32_t>(base.size()));
  orv::applyJournalEdits(d, c.edits);
  std::vector<std::string> lines;
  for (int32_t n = 1; n <= d.lineCount(); ++n) lines.push_back(d.line(n));
  return bytesOf(lines);
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

class Run {
 public:
  Run(unsigned seed, const Options& o) : rng_(seed), seed_(seed), o_(o) {}

  // Empty when all went well, else what went wrong.
  std::string go() {
    // An empty first line, then enough text that a block command over it
    // takes a while; the typing goes in front of it, so the text is always
    // typed + original.
    original_ = "\r\n";
    for (int n = 0; n < 20000; ++n) original_ += "Zeile " + std::to_string(n) + " eines langen Briefes ohne Ende\r\n";
    std::ofstream(path("BRIEF.TXT"), std::ios::binary) << original_;
    text_ = original_;
    saved_ = {original_};
    states_ = {text_};

    start();
    if (!startScreen()) return "no start screen";
    // A third of the runs begin with a block command over the whole text;
    // half of those are killed right behind it, while it may still run.
    const bool blockRun = rng_() % 3 == 0;
    const bool killInBlock = blockRun && rng_() % 2 == 0;
    const int killAt = killInBlock ? 1 : static_cast<int>(rng_() % static_cast<unsigned>(o_.keys)) + 1;
    for (int k = 0; k < killAt; ++k) {
      if (blockRun && k == 0) {
        block();
        continue;
      }
      const unsigned r = static_cast<unsigned>(rng_() % 100);
      if (r < 3) {
        save();
      } else if (r < 10) {
        if (std::string why = pause(); !why.empty()) return why;
      } else {
        key();
      }
      if (rng_() % 8 == 0) pty_.pump(static_cast<int>(rng_() % 40));
    }
    pty_.pump(static_cast<int>(rng_() % (killInBlock ? 30 : 300)));
    ::kill(pty_.pid(), SIGKILL);
    if (!pty_.waitExit(kWaitMs)) return "the editor did not die";

    const std::string onDisk = readFile(path("BRIEF.TXT"));
    if (std::find(saved_.begin(), saved_.end(), onDisk) == saved_.end()) return "the file is no saved text";

    const std::string back = recover();
    if (back.empty()) return why_;
    const auto at = std::find(states_.begin() + static_cast<long>(confirmed_), states_.end(), back);
    if (at == states_.end()) {
      const bool older = std::find(states_.begin(), states_.end(), back) != states_.end();
      return older ? "the text came back older than the journal was seen to hold" : "the text came back as none typed";
    }
    if (exists(path("BRIEF.TXT.J00"))) return "the journal outlived a normal end";
    return {};
  }

  double slowestCatchUp() const { return slowest_; }

 private:
  std::minstd_rand rng_;
  unsigned seed_;
  Options o_;
  TempDir dir_;
  PtySession pty_;
  std::string original_, text_;
  std::vector<std::string> saved_;   // every text a save may have left on the disk
  std::vector<std::string> states_;  // the text after every key
  size_t confirmed_ = 0;             // states before it are surely journalled
  double slowest_ = 0;
  std::string why_;

  std::string path(const std::string& name) const { return dir_.path() + "/" + name; }

  void start() {
    pty_.spawn(ORV_BINARY, {"BRIEF.TXT"},
               {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", ""}, {"NO_COLOR", ""},
                {"ORVELLED", kProgramDir}, {"ORVELLED_MEM", "64M"}},
               dir_.path());
  }

  bool screenShows(const std::string& t) {
    for (int r = 1; r <= 25; ++r)
      if (pty_.rowText(r).find(t) != std::string::npos) return true;
    return false;
  }

  bool startScreen() {
    return pty_.waitFor([&] { return pty_.rowText(1).rfind(" ORVELL-EDT", 0) == 0 && screenShows("Alt-X"); }, kWaitMs);
  }

  // The typed part is the text in front of the original one; the cursor
  // stays at its end, and its lines stay short, so nothing wraps.
  std::string typed() const { return text_.substr(0, text_.size() - (text_.size() >= original_.size() ? original_.size() : 0)); }

  void typedIs(const std::string& t) {
    text_ = t + original_;
    states_.push_back(text_);
  }

  void key() {
    std::string t = typed();
    const size_t lineStart = t.rfind('\n') == std::string::npos ? 0 : t.rfind('\n') + 1;
    const unsigned r = static_cast<unsigned>(rng_() % 10);
    if (r == 0 && !t.empty() && t.back() != '\n') {
      // Backspace inside a line (at its start it joins, with rules of its own).
      pty_.send("\x7f");
      t.pop_back();
    } else if (r == 1 || t.size() - lineStart >= 20) {
      pty_.send("\r");
      t += "\r\n";
    } else {
      const char c = static_cast<char>('a' + rng_() % 26);
      pty_.send(std::string(1, c));
      t += c;
    }
    typedIs(t);
  }

  // The whole text to capitals as one block: begin on the first line, end
  // on the last, back to the start, where the typing then begins.
  void block() {
    pty_.send("\x1b[5;5~\x0b" "b\x1b[6;5~\x0b" "e\x1b[5;5~\x0bg");
    original_ = upper(original_);
    typedIs(upper(typed()));
    pty_.send("\x0b" "a");  // the mark goes; the typing must not land in a block
  }

  void save() {
    pty_.send("\x1bOQ");  // F2
    saved_.push_back(text_);
  }

  // Waits until the journal (or a save) holds everything typed so far.
  std::string pause() {
    const auto t0 = Clock::now();
    const std::string want = text_;
    const bool ok = pty_.waitFor(
        [&] {
          const std::string file = readFile(path("BRIEF.TXT"));
          if (!exists(path("BRIEF.TXT.J00"))) return file == want;
          // A journal that reads is what a restart takes, even when the
          // file alone looks right (a Backspace back to the saved text).
          const std::optional<std::string> j = journalled(file, readFile(path("BRIEF.TXT.J00")));
          return j ? *j == want : file == want;
        },
        kWaitMs);
    if (!ok) {
      if (o_.verbose) {
        const std::string file = readFile(path("BRIEF.TXT"));
        const std::string got = journalled(file, readFile(path("BRIEF.TXT.J00"))).value_or(file);
        size_t d = 0;
        while (d < got.size() && d < want.size() && got[d] == want[d]) ++d;
        std::printf("  want ...%s...\n  have ...%s...\n", orvtest::visible(want.substr(d > 40 ? d - 40 : 0, 80)).c_str(),
                    orvtest::visible(got.substr(d > 40 ? d - 40 : 0, 80)).c_str());
      }
      return "the journal did not catch up within 10 s";
    }
    slowest_ = std::max(slowest_, std::chrono::duration<double>(Clock::now() - t0).count());
    confirmed_ = states_.size() - 1;
    return {};
  }

  // Starts again, takes what is offered, saves and ends; the saved text.
  std::string recover() {
    pty_.~PtySession();
    new (&pty_) PtySession();
    start();
    const bool asked = pty_.waitFor(
        [&] { return screenShows("bernehmen ?") || screenShows("Journal passt nicht") || screenShows("Alt-X"); }, kWaitMs);
    if (!asked) return why_ = "no screen after the restart", std::string();
    pty_.waitQuiet(100, kWaitMs);
    if (screenShows("bernehmen ?")) pty_.send("J");
    if (screenShows("Journal passt nicht")) pty_.send(" ");
    if (!pty_.waitFor([&] { return !screenShows("bernehmen ?") && !screenShows("Journal passt"); }, kWaitMs))
      return why_ = "the question did not go", std::string();
    pty_.send("\x1bOQ");
    // The save is done when the file stands for the text and the journal
    // has gone with it.
    if (!pty_.waitFor([&] { return !exists(path("BRIEF.TXT.J00")) && !screenShows("gespeichert"); }, kWaitMs))
      return why_ = "the save after the restart did not end", std::string();
    pty_.send("\x1bx");
    if (!pty_.waitExit(kWaitMs)) return why_ = "the editor did not end", std::string();
    return readFile(path("BRIEF.TXT"));
  }
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc || (i < argc && std::string(argv[i]) == "--verbose"); ++i) {
    const std::string a = argv[i];
    if (a == "--verbose") o.verbose = true;
    else if (a == "--seed") o.seed = static_cast<unsigned>(std::stoul(argv[++i]));
    else if (a == "--runs") o.runs = std::stoi(argv[++i]);
    else if (a == "--keys") o.keys = std::stoi(argv[++i]);
  }
  int failures = 0;
  double slowest = 0;
  for (int run = 0; run < o.runs; ++run) {
    const unsigned seed = o.seed + static_cast<unsigned>(run);
    Run r(seed, o);
    const std::string why = r.go();
    slowest = std::max(slowest, r.slowestCatchUp());
    if (!why.empty()) {
      ++failures;
      std::printf("seed %u: %s\n", seed, why.c_str());
    } else if (o.verbose) {
      std::printf("seed %u: ok\n", seed);
    }
  }
  std::printf("%d of %d runs failed; the journal caught up within %.2f s at every pause\n", failures, o.runs, slowest);
  return failures == 0 ? 0 : 1;
}

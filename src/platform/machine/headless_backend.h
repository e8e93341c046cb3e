// The backend without a terminal: keys come from a script, the clock is set
// by the test, and presenting only counts. When the script is used up, poll
// throws ScriptFinished, which ends the run.
//
// poll takes one step a call: a key; one character of a text; a wait, which
// advances the clock and returns Kind::None; a mouse state at a cell, which
// returns Kind::Mouse. Buttons pressed by a mouse step stay down until the
// next step that is not a mouse step (or the end of the script) comes due,
// so a drag is a series of mouse steps and a click is read only once.
#pragma once
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/backend.h"
#include "platform/machine/key_notation.h"
#include "platform/machine/screen.h"

namespace orv {

struct ScriptFinished {};

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend();
  void setScript(const std::vector<ScriptStep>& steps);
  void pushKey(const KeyEvent& key);
  void setTime(int year, int month, int day, int hour, int minute, double second = 0);
  void advance(double seconds);
  void setBios(const BiosFacts& facts) { bios_ = facts; }

  void present(const VideoMemory& video, const CursorState& cursor) override;
  InputEvent poll(int timeoutMs) override;
  MouseState mouse() const override { return mouse_; }
  bool mouseAvailable() const override { return true; }
  LocalDateTime now() const override;
  double steadySeconds() const override { return steady_; }
  // The picture is kept, also after the graphics mode ended, for tests.
  void presentGraphics(const GraphicsScreen& picture) override;
  void endGraphics() override;
  void pause(double seconds) override { advance(seconds); }
  void beep() override { ++beeps; }
  void setTitle(const std::string& cp437) override { title = cp437; }
  std::string title;
  void tone(int hz, int ms) override;
  void suspend() override { ++suspends; }
  void resume() override {}
  int runShell() override { ++shellRuns; return 0; }
  BiosFacts bios() const override { return bios_; }
  bool waitsForBackgroundWork() const override { return true; }

  VideoMemory lastVideo;
  // A row of what was presented last as a terminal shows it (UTF-8).
  std::string shownRow(int row) const { return orv::shownRow(lastVideo, row); }
  CursorState lastCursor;
  int presents = 0;
  int beeps = 0;
  int suspends = 0;
  int shellRuns = 0;
  std::optional<GraphicsScreen> lastGraphics;
  int graphicsPresents = 0;
  bool graphicsShown = false;  // between presentGraphics and endGraphics
  std::vector<int> tones;  // frequencies sounded
  // Keyboard polls that found nothing, before ScriptFinished is thrown; lets
  // a wait loop run a few rounds (clock events) at the end of a script.
  int idlePolls = 0;

 private:
  std::deque<ScriptStep> steps_;
  MouseState mouse_;
  BiosFacts bios_;
  long long epochDay_ = 0;  // days since 1970-01-01
  double seconds_ = 0;      // since midnight
  double steady_ = 1000;    // never set back, only advanced
  int releasePending_ = 0;  // buttons of the last mouse step are down
};

}  // namespace orv

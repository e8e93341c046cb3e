// The emulated PC the editor runs on: screen, keyboard and mouse (through a
// backend), drives, environment, command line, memory budget, BIOS facts.
// One Machine per editor; tests create as many as they like.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine/backend.h"
#include "platform/disk/drives.h"
#include "platform/picture/graphics_screen.h"
#include "platform/machine/screen.h"
#include "platform/machine/sealed_text.h"

namespace orv {

struct MachineSetup {
  std::map<std::string, std::string> environment;  // the DOS environment
  std::string commandTail;                          // arguments joined by blanks
  std::vector<std::string> arguments;               // the same, one by one
  std::string hostCwd;                              // working directory at start
  std::string programFile;                          // host path of the program
  bool followProcessCwd = false;
};

// Text budget F: ORVELLED_MEM (bytes, optional K/M/G), else half of the
// available memory as /proc/meminfo gives it (MemAvailable).
int64_t textBudgetFrom(const std::map<std::string, std::string>& env);
// The same with the text of /proc/meminfo given (nullptr: none to read).
int64_t textBudgetFrom(const std::map<std::string, std::string>& env, const char* meminfo);
// MemAvailable in bytes, -1 when the text has no readable field.
int64_t availableFromMeminfo(const char* meminfo);
int64_t parseMemorySize(const std::string& text);  // -1 when unreadable

class Machine {
 public:
  Machine(Backend& backend, const MachineSetup& setup);

  Backend& backend;
  Screen screen;
  DriveTable drives;
  std::string commandTail;
  std::vector<std::string> arguments;
  std::string programFile;
  int64_t textBudget;
  // The key derivation a sealed save asks for; tests lower it to stay quick
  // (a load follows whatever count its file names).
  int sealIterations = kSealIterations;
  // A last line for the shell the editor was started from, written after
  // the terminal is given back (where a rescue copy went).
  std::string farewell;

  std::string getenv(const std::string& name) const;
  void setenv(const std::string& name, const std::string& value) { env_[name] = value; }

  // Hand the screen to the backend (it sends only what changed): the
  // graphics screen while a graphics mode is on, else the text screen.
  void present() {
    if (graphics)
      backend.presentGraphics(*graphics);
    else
      backend.present(screen.video, screen.cursor);
  }
  // Switches to a graphics mode with a cleared picture; the video memory
  // stays as it is and comes back with textMode.
  GraphicsScreen& graphicsMode(GraphicsMode mode) {
    graphics = std::make_unique<GraphicsScreen>(mode);
    return *graphics;
  }
  void textMode() {
    if (!graphics) return;
    graphics.reset();
    backend.endGraphics();
  }
  std::unique_ptr<GraphicsScreen> graphics;
  // Present, then wait up to timeoutMs for input; input held back comes
  // first.
  InputEvent poll(int timeoutMs) {
    present();
    if (!held_.empty()) {
      InputEvent ev = std::move(held_.front());
      held_.pop_front();
      return ev;
    }
    return backend.poll(timeoutMs);
  }
  // Input that long work took from the backend while it looked for Esc;
  // the next polls hand it out in order, so that no key typed ahead is lost.
  void holdInput(InputEvent ev) { held_.push_back(std::move(ev)); }
  // Every interval (lastKeyTime, the clock event, pauses) is measured on
  // this clock, never on the time of day, which jumps at midnight; the day
  // clock (backend.now()) is only for showing.
  double steadySeconds() const { return backend.steadySeconds(); }

 private:
  std::map<std::string, std::string> env_;
  std::deque<InputEvent> held_;
};

}  // namespace orv

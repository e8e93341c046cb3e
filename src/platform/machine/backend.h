// What a presentation backend (a real terminal, or the headless one the tests
// use) provides to the emulated machine: showing video memory, delivering
// keys and mouse state, time, sound, and giving the terminal up for a shell.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/picture/graphics_screen.h"
#include "platform/machine/video_memory.h"

namespace orv {

// A key press as the keyboard delivers it: one character, or NUL + scan code.
// hotKey names the keyboard trap (15..21) the combination belongs to, 0 if
// none: Shift+Down 15, Shift+Up 16, Ctrl+Alt+L/R/Z/B/A 17..21.
struct KeyEvent {
  std::string code;
  int hotKey = 0;
  bool operator==(const KeyEvent&) const = default;
};

// Mouse in the driver's 640 x 200 space; buttons bit 0 left, bit 1 right.
struct MouseState {
  int x = 0;
  int y = 0;
  int buttons = 0;
};

// Text the terminal pasted: UTF-8 lines without their ends or other
// control codes, and the number of bytes that were no UTF-8 (each stands
// as "?"). The document it goes into takes the characters in its codes.
struct PastedText {
  std::vector<std::string> lines;
  int unmapped = 0;
};

struct InputEvent {
  enum class Kind { None, Key, Mouse, Hangup, Terminate, Paste };
  Kind kind = Kind::None;
  KeyEvent key;
  PastedText paste;  // Kind::Paste
};

struct LocalDateTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0;
  double secondsSinceMidnight = 0;
};

// Facts the BIOS data area would hold.
struct BiosFacts {
  uint16_t crtcPort = 0x3D4;      // 0x3B4 monochrome adapter
  uint16_t charHeight = 16;       // scan lines of a character cell
  uint8_t switchSettings = 0;     // adapter switch byte at 0x40:0x88
  uint16_t equipmentWord = 0x0021;  // bits 6-7: floppies - 1 (here 0: one drive)
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Show the video memory and the cursor. Implementations send only changes.
  virtual void present(const VideoMemory& video, const CursorState& cursor) = 0;
  // Show the graphics screen instead of the text screen, sending only what
  // changed; endGraphics gives the text screen back, repainted whole by the
  // next present.
  virtual void presentGraphics(const GraphicsScreen& /*picture*/) {}
  virtual void endGraphics() {}
  // Wait at most timeoutMs for input; Kind::None when nothing arrived.
  virtual InputEvent poll(int timeoutMs) = 0;
  virtual MouseState mouse() const = 0;
  virtual bool mouseAvailable() const = 0;

  virtual LocalDateTime now() const = 0;
  // Seconds on a clock that only ever goes forward, for every interval.
  virtual double steadySeconds() const = 0;
  // A short pause (mouse click repeat, scroll arrows). The headless backend
  // only advances its clock.
  virtual void pause(double seconds);
  virtual void beep() = 0;
  virtual void tone(int hz, int ms) = 0;

  // Give the terminal back in its normal mode (before a shell or program)
  // and take it again afterwards; resume forces a full repaint.
  virtual void suspend() = 0;
  virtual void resume() = 0;
  // Run an interactive command interpreter; returns its exit status.
  virtual int runShell() = 0;

  virtual BiosFacts bios() const = 0;

  // The name of the document for the terminal's title (CP437); the terminal
  // shows it while the editor runs and gets its own title back at the end.
  virtual void setTitle(const std::string& /*cp437*/) {}

  // Whether work done on a thread of its own that shows on the screen (a
  // dictionary being read) is waited for at the next moment it could show:
  // a scripted run then sees the same screens every time.
  virtual bool waitsForBackgroundWork() const { return false; }
};

}  // namespace orv

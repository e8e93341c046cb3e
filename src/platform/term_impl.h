// The state behind TerminalBackend, shared by its parts: start and end
// (terminal_backend.cpp), output (term_output.cpp), input (term_input.cpp).
#pragma once
#include <termios.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <deque>
#include <optional>

#include "platform/term_colours.h"
#include "platform/term_keys.h"
#include "platform/term_mouse.h"
#include "platform/terminal_backend.h"

struct screen;

namespace orv {

struct TerminalBackend::Impl {
  // Terminal and modes.
  ::screen* curses = nullptr;
  bool active = false;  // curses owns the terminal (not ended, not suspended)
  termios shellMode{};
  bool haveShellMode = false;
  term::ColourMode colourMode = term::ColourMode::Mono;
  bool monochrome = false;
  bool linuxConsole = false;
  bool mouseReports = false;

  // Output.
  VideoMemory latest;  // what the editor last gave, shown or not
  CursorState latestCursor;
  bool haveLatest = false;
  VideoMemory shadow;  // what the terminal shows
  bool shadowValid = false;
  bool tooSmall = false;
  int cursorVisible = -1;  // -1: not known, must be set
  int shapeWritten = -1;   // DECSCUSR value last sent, -1 none

  // Input.
  term::KeyDecoder decoder;
  term::MouseTracker mouse;
  struct MouseReport {
    int row, col;
    uint32_t bstate;
  };
  std::deque<MouseReport> mouseQueue;  // reports read, not yet delivered
  struct RawInput {
    int got;  // OK or KEY_CODE_YES
    wint_t ch;
  };
  std::optional<RawInput> lookahead;  // read ahead after an ESC
  bool lost = false;  // the terminal is gone
  int fruitlessReads = 0;
  FILE* keyLog = nullptr;

  void start();
  void shutdown();
  void suspend();
  void resume();

  // term_output.cpp
  void initColours();
  void present(const VideoMemory& video, const CursorState& cursor);
  void putCell(int row, int col, uint8_t ch, uint8_t attr);
  void applyCursor(const CursorState& cursor);
  void writeCursorShape(const CursorState& cursor);
  bool fits() const;
  void showSizeNote();
  void repaintAll();
  void checkSize();

  // term_input.cpp
  void setupInput();
  void mouseReportsOn();
  void mouseReportsOff();
  InputEvent poll(int timeoutMs);
  InputEvent keyEvent(const KeyEvent& key);
  void readMouseReports();
  bool inputLost(int err);
};

// Writes bytes straight to the terminal, behind whatever curses has sent.
void writeTerminal(const char* bytes);

}  // namespace orv

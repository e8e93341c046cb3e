// The state behind TerminalBackend, shared by its parts: start and end
// (terminal_backend.cpp), output (term_output.cpp), input (term_input.cpp).
#pragma once
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/terminal/term_colours.h"
#include "platform/terminal/term_gfx_query.h"
#include "platform/terminal/term_keys.h"
#include "platform/terminal/term_mouse.h"
#include "platform/terminal/term_paint.h"
#include "platform/terminal/term_size_note.h"
#include "platform/terminal/terminal_backend.h"

struct screen;
struct _win_st;

namespace orv {

struct TerminalBackend::Impl {
  Impl();
  ~Impl();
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
  std::unique_ptr<term::Painter> painter;  // knows what the terminal shows
  std::string cursorHidden, cursorNormal, cursorTall;  // civis, cnorm, cvvis
  bool tooSmall = false;
  int cursorVisible = -1;  // -1: not known, must be set; else 0 hidden, 1 normal, 2 tall
  int shapeWritten = -1;   // DECSCUSR value last sent, -1 none

  // Input. Keys are read through a pad: curses refreshes the window it reads
  // from when that has changed (as stdscr does on a resize), and only pads
  // are left alone; the screen is ours.
  ::_win_st* input = nullptr;
  term::KeyDecoder decoder;
  term::MouseTracker mouse;
  struct MouseReport {
    int row, col;
    uint32_t bstate;
  };
  std::deque<MouseReport> mouseQueue;  // reports read, not yet delivered
  // Read from curses and given back: bytes (0..255) and curses' key codes.
  std::deque<int> pendingInput;
  std::deque<KeyEvent> keysAfterPaste;  // read past curses behind a paste
  bool lost = false;  // the terminal is gone
  int fruitlessReads = 0;
  FILE* keyLog = nullptr;

  void start();
  void shutdown();
  void suspend();
  void resume();
  // Tells curses the window's size, as the terminal reports it but bounded.
  void takeTerminalSize();

  // term_output.cpp
  void setupOutput();
  void present(const VideoMemory& video, const CursorState& cursor);
  std::string cursorControls(const CursorState& cursor);
  // Rendition back to normal, cursor visible and in the terminal's shape:
  // before someone else gets the terminal.
  void releaseOutput();
  bool fits() const;
  void repaintAll();
  void checkSize();

  // term_size_note.cpp: the note of a terminal too small for the screen,
  // and xterm's window-size request that the user can send from it.
  term::SizeOffer sizeOffer = term::SizeOffer::None;
  std::pair<int, int> sizeBefore{0, 0};  // rows, columns before our request; 0: none to give back
  std::pair<int, int> sizeAsked{0, 0};
  std::chrono::steady_clock::time_point sizeAnswerDue{};
  void showSizeNote();
  // Enter in the note: asks the terminal for a window the screen fits in.
  void askForSize();
  // The read's wait, cut short at the moment the answer to a request is
  // due; once that has passed, the note says the terminal kept its size.
  int sizeAnswerWait(int waitMs);
  void sizeChanged();
  // At the end: the window gets the size it had before the request.
  void giveBackWindowSize();

  // term_graphics.cpp: the graphics screen while one is shown.
  struct GraphicsView;
  std::unique_ptr<GraphicsView> graphics;
  std::optional<term::PictureKind> pictureKind;  // found out at the first picture
  void presentGraphics(const GraphicsScreen& picture);
  void endGraphics();
  void repaintGraphics();
  term::PictureKind askPictureKind();

  // term_host_modes.cpp: bracketed paste, the window title and Alt as ESC
  // in front of the key, on while the editor has the terminal.
  bool titles = false;   // the terminal takes OSC titles
  std::string title;     // UTF-8, as last set
  bool metaAsked = false;     // the terminal was asked how it sends Alt
  bool metaAnswered = false;  // the device attributes behind that question came
  std::optional<int> metaReported;  // its state of the mode, as it said
  void hostModesOn();
  void hostModesOff();
  void sendTitle();
  // An answer to the questions above: taken, true; anything else, false.
  bool takeHostReply(const std::string& bytes);
  // Waits a little for answers still out, so that none reaches the shell.
  void awaitHostReplies();

  // term_input.cpp
  void setupInput();
  bool keysInstalled = false;
  void installKeys();
  void mouseReportsOn();
  void mouseReportsOff();
  InputEvent poll(int timeoutMs);
  InputEvent keyEvent(const KeyEvent& key);
  void readMouseReports();
  bool inputLost(int err);
  int readRaw(int timeoutMs);
  term::InputDecode readBytes(int first, std::string& bytes);
  void dropSequence(const std::string& bytes);
  void dropCode(int code);
  InputEvent readPaste();
};

namespace term {

// What the painter and the cursor need from the current terminal's
// description (term_caps.cpp).
struct TerminalStrings {
  PaintCaps paint;
  std::string cursorHidden, cursorNormal, cursorTall;  // civis, cnorm, cvvis
};
TerminalStrings describeTerminal(ColourMode mode);

}  // namespace term

// Writes bytes straight to the terminal, behind whatever curses has sent.
void writeTerminal(const char* bytes);
void writeTerminal(const std::string& bytes);

}  // namespace orv

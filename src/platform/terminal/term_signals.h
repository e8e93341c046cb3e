// Signals while the terminal is in the editor's hands. Handlers only set
// flags, which poll turns into events; a crash restores the terminal with
// async-signal-safe calls and then dies of the signal as it would have.
#pragma once
#include <termios.h>

namespace orv::term {

enum class SignalEvent { None, Terminate, Hangup };

// Installs the handlers. Call before curses starts, so that curses leaves
// SIGTERM and SIGINT to us; saved is the terminal mode the shell had.
void installSignalHandlers(const termios* saved);
void removeSignalHandlers();
// The signal received so far. It stays set: a program that was told to
// end, or lost its terminal, hears it on every later poll as well.
SignalEvent pendingSignalEvent();
// A stop (SIGTSTP) or a continue (SIGCONT) asked for since the last call.
bool takeStopRequest();
bool takeContinued();
// A change of the window's size (SIGWINCH) since the last call.
bool takeResize();
// Stops the process as SIGTSTP's default action does; returns once it is
// continued.
void stopHere();

// The byte sequence that puts a terminal back into the state a shell
// expects: mouse reports off, default cursor shape, normal screen,
// attributes off, cursor visible.
const char* resetSequence();
// Writes resetSequence() and the saved mode; async-signal-safe.
void restoreTerminalRaw();
// Whether restoreTerminalRaw also switches xterm's metaSendsEscape off:
// while the editor has it on where the terminal had it off.
void resetMetaModeOnCrash(bool on);

}  // namespace orv::term

// Start-up, restart and end of the program. A restart or the end unwinds to
// runEditor, never exits from deep inside.
#pragma once
#include <functional>
#include <string>

#include "core/editor_state.h"

namespace orv {

struct ProgramEnd {
  int status = 0;
};
struct RestartRequest {
  CarriedValues carried;
};

struct RunHooks {
  // Called once the start-up sequence is done, before the main loop.
  std::function<void(EditorState&)> afterStartup;
};

// Runs start-up and the main loop until the program ends; returns the exit status.
int runEditor(Machine& machine, const RunHooks& hooks = {});
void startupSequence(EditorState& s, const CarriedValues& carried);
[[noreturn]] void restartEditor(const CarriedValues& carried);
void exitEditor(EditorState& s);
// The new-document command once the text may go: a restart in the program
// directory that does not load the command-line document again.
[[noreturn]] void startNewDocument(EditorState& s);

std::string detectVideoAdapter(const BiosFacts& bios);
std::string detectMonitor(const BiosFacts& bios);
void applyColourMode(EditorState& s, char letter);

struct CommandLine {
  std::string option;
  std::string fileName;
};
CommandLine splitCommandLine(const std::string& tail);
// A command-line word that names a host path rather than an option.
bool looksLikeHostPath(const std::string& token);
void parseCommandLine(EditorState& s);
void clockEvent(EditorState& s);
void readHolidayFile(EditorState& s, const std::string& path);

}  // namespace orv

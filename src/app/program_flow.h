// Start-up, restart and end of the program. A restart or the end unwinds to
// runEditor, never exits from deep inside.
#pragma once
#include <functional>
#include <string>

#include "core/control_flow.h"
#include "core/editor_state.h"

namespace orv {

struct RunHooks {
  // Called once the start-up sequence is done, before the main loop.
  std::function<void(EditorState&)> afterStartup;
  // Called before every key wait of the main loop.
  std::function<void(EditorState&)> betweenKeys;
};

// Runs start-up and the main loop until the program ends; returns the exit status.
int runEditor(Machine& machine, const RunHooks& hooks = {});
// Runs body; a lost terminal ends it with the rescue copy of a changed text
// and the end of the program (ProgramEnd with status 1).
void rescueOnLostTerminal(EditorState& s, const std::function<void()>& body);
void startupSequence(EditorState& s, const CarriedValues& carried);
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
// A command-line word that names a host path rather than an option; a word
// of one "/" and a name (/notiz.txt) is one only when that file exists.
bool looksLikeHostPath(const std::string& token, bool namesHostFile = false);
void parseCommandLine(EditorState& s);
void readHolidayFile(EditorState& s, const std::string& path);

}  // namespace orv

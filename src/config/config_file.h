// Locating and reading ORVELLED.CFG into EditorState::config.
#pragma once
#include <string>
#include <vector>

#include "core/editor_state.h"

namespace orv {

// Finds and reads the configuration; ends the program (ProgramEnd) when it
// cannot be found. May leave the current drive and directory changed.
void loadConfig(EditorState& s);
// Interprets entry lines (entry 1 first) into s.config, reporting bad ones.
void interpretConfigEntries(EditorState& s, const std::vector<std::string>& entries);
void reportConfigError(EditorState& s, int entry, const std::string& line);

}  // namespace orv

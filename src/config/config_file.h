// Locating and reading ORVELLED.CFG. Reading is pure: the file's text gives
// the settings and a list of the errors found; the caller shows their boxes.
#pragma once
#include <string>
#include <vector>

#include "core/editor_state.h"

namespace orv {

// One error of the configuration.
struct ConfigError {
  int line = 0;          // number of the bad entry, as its box counts it; 0: the file as a whole
  std::string entry;     // the entry as it stands in the file
  std::string message;   // the text of its box
  int runtimeError = 0;  // for the file as a whole: the run-time error it is
  // The colours in force when it was found: a colour entry takes effect as
  // soon as it is read, so the box of a later error shows in it.
  ColourSet colours;
};

struct ConfigReading {
  EditorConfig config;              // the settings read over the ones before
  ColourSet colours;                // the colours in force at the end
  std::vector<ConfigError> errors;  // in reading order
};

// The lines of the file: the entries after "ANFANG:" up to "ENDE:" (or the
// shipped ones without that marker) and the tab stops after the block, read
// over config; colours is the set in force before.
ConfigReading readConfigText(const std::vector<std::string>& lines, const EditorConfig& config = {},
                             const ColourSet& colours = {});
// Entry lines alone, entry 1 first.
ConfigReading interpretConfigEntries(const std::vector<std::string>& entries, const EditorConfig& config = {},
                                     const ColourSet& colours = {});
// Takes the settings and shows the boxes of the errors in reading order,
// each in the colours in force when it was found.
void adoptConfigReading(EditorState& s, const ConfigReading& reading);

// Finds and reads the configuration; ends the program (ProgramEnd) when it
// cannot be found. May leave the current drive and directory changed.
void loadConfig(EditorState& s);

// The box text for a bad entry.
std::string configErrorMessage(int line, const std::string& entry);

}  // namespace orv

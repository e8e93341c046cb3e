// The spelling commands: the marks switched on and off, the suggestions
// for a marked word, and what start-up sets up for them.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "core/editor_state.h"

namespace orv {

// The dictionary to read: the configured one ("" for none), else the
// locale's German where its dictionary is installed, else de_DE.
std::string spellLanguageFor(const std::optional<std::string>& configured, const std::string& locale,
                             const std::function<bool(const std::string&)>& installed);

// Start-up: the session of the run (made once, read on a thread of its
// own), the personal dictionary and the remembered switch.
void startSpelling(EditorState& s);

// Alt+R: the marks on or off, remembered in the program directory.
void toggleSpellMarks(EditorState& s);

// Alt+W: the suggestions for the marked word at the cursor or the next one
// after it.
void spellingSuggestions(EditorState& s);

// The files in the program directory: the personal dictionary (one word a
// line, UTF-8) and the switch (hidden, as a record the user keeps no eye on).
inline constexpr const char* kPersonalDictionary = "ORVELLED.WRT";
inline constexpr const char* kSpellSwitchFile = ".ORVELLED.RS";

}  // namespace orv

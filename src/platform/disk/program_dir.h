// The program directory of a user who has none of his own yet: the data
// directory under $XDG_DATA_HOME, filled from the files the editor ships.
#pragma once
#include <map>
#include <string>

namespace orv {

// The shipped ORVELLED.CFG, ORVELLED.DOC and ORVELLED.KAL.
inline constexpr const char* kShippedFiles[3] = {"ORVELLED.CFG", "ORVELLED.DOC", "ORVELLED.KAL"};
// The manual, which follows the installation (see fillProgramDirectory),
// and beside it the record of the manual copied last: its checksum, and
// the installed file's size and time.
inline constexpr const char* kManualFile = "ORVELLED.DOC";
inline constexpr const char* kManualRecord = ".ORVELLED.DOC.sum";

// $XDG_DATA_HOME/orvelled, else $HOME/.local/share/orvelled; empty when
// neither is usable (a relative XDG_DATA_HOME is ignored, as the base
// directory rules ask).
std::string userProgramDirectory(const std::map<std::string, std::string>& env);

// Where the shipped files are for the program at programFile: the share
// directory of its installation, else the source tree it was built from;
// empty when neither holds an ORVELLED.CFG.
std::string shippedDataDirectory(const std::string& programFile);

// Creates dir (and its parents) when missing and copies each shipped file
// it does not hold yet; files already there are the user's and stay. Only
// the manual follows a newer installation, where the user has not changed
// his copy; a copy made before the record was kept is set aside as
// ORVELLED.DOC.bak first. True when dir holds an ORVELLED.CFG afterwards.
bool fillProgramDirectory(const std::string& dir, const std::string& shipped);

// The user's program directory, created and filled on first use; empty when
// that is not possible.
std::string preparedUserProgramDirectory(const std::map<std::string, std::string>& env,
                                         const std::string& programFile);

}  // namespace orv

// Modes the editor sets in the host terminal beside curses' own: bracketed
// paste, and the window title with the document's name (the terminal's own
// title kept on xterm's title stack and given back at the end).
#pragma once
#include <string>

namespace orv::term {

inline constexpr const char* kPasteModeOn = "\x1b[?2004h";
inline constexpr const char* kPasteModeOff = "\x1b[?2004l";
inline constexpr const char* kPushTitle = "\x1b[22;0t";
inline constexpr const char* kPopTitle = "\x1b[23;0t";

// Whether the terminal named termName shows OSC titles; the Linux console
// and plain terminals would print them.
bool takesTitles(const char* termName, bool linuxConsole);
// "BRIEF.TXT - ORVELL-EDT" in UTF-8 for a CP437 document name, without
// control codes; just the program's name when there is no document name.
std::string titleText(const std::string& cp437Name);
// OSC 0: icon name and window title.
std::string titleSequence(const std::string& utf8);

}  // namespace orv::term

// Modes the editor sets in the host terminal beside curses' own: bracketed
// paste, the window title with the document's name (the terminal's own
// title kept on xterm's title stack and given back at the end), and Alt
// sent as ESC in front of the key (xterm's metaSendsEscape; by default
// xterm sets the eighth bit, which no Alt command survives).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace orv::term {

inline constexpr const char* kPasteModeOn = "\x1b[?2004h";
inline constexpr const char* kPasteModeOff = "\x1b[?2004l";
inline constexpr const char* kPushTitle = "\x1b[22;0t";
inline constexpr const char* kPopTitle = "\x1b[23;0t";

inline constexpr const char* kMetaEscapeOn = "\x1b[?1036h";
inline constexpr const char* kMetaEscapeOff = "\x1b[?1036l";
// The mode's state (DECRQM), then the device attributes, which every
// terminal answers: once that answer is in, the first has come or never will.
inline constexpr const char* kMetaModeQuery = "\x1b[?1036$p\x1b[c";

// The state an answer to the question reports (ESC [ ? 1036 ; n $ y gives
// n: 0 unknown, 1 set, 2 reset, 3 always set, 4 always reset); nullopt for
// any other sequence.
std::optional<int> metaModeReport(std::string_view sequence);
// Whether a sequence is the terminal's device attributes (ESC [ ? ... c).
bool isDeviceAttributes(std::string_view sequence);
// What gives the terminal its way of sending Alt back: nothing where it was
// set, else the reset that is its default (also when it never said).
std::string metaModeRestore(std::optional<int> reported);

// Whether the terminal named termName shows OSC titles; the Linux console
// and plain terminals would print them.
bool takesTitles(const char* termName, bool linuxConsole);
// "BRIEF.TXT - ORVELL-EDT" in UTF-8 for a CP437 document name, without
// control codes; just the program's name when there is no document name.
std::string titleText(const std::string& cp437Name);
// OSC 0: icon name and window title.
std::string titleSequence(const std::string& utf8);

}  // namespace orv::term

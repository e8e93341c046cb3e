// What the command line asks for before the editor takes the terminal: the
// Linux options --help and --version, answered on standard output, beside
// the DOS options the start-up reads later.
#pragma once
#include <string>
#include <vector>

namespace orv {

// The usage text of a wrong option, row by row (CP437); the last row asks
// for the key that ends the full-screen version.
inline constexpr int kUsageRowCount = 21;
inline constexpr const char* kUsageRows[kUsageRowCount] = {
    "Aufruf von ORVELL-EDT mit:",
    "",
    "  OE [/F|M] [Dateiname]",
    "",
    "  /F             erzwingen des Farbmodus",
    "  /M             erzwingen des Monochrommodus",
    "  Dateiname      Die Datei 'Dateiname' wird gleich mitgeladen",
    "",
    "",
    "  Sie k\x94nnen entweder '/F' oder '/M' angeben.",
    "  'Dateiname' kann mit beiden kombiniert werden.",
    "  Die Reihenfolge ist dann beliebig.",
    "",
    "  z.B.      OE /M BRIEF.TXT  oder OE BRIEF.TXT /M.",
    "",
    "  Wenn das Programm nicht \x81" "ber die OE.BAT-Datei aufgerufen wird,",
    "  also direkt \x81" "ber ORVELLED [/F|M] [Dateiname], k\x94nnen Sie",
    "  von ORVELL-EDT keine anderen Programme direkt aufrufen!",
    "",
    "",
    "    -----  Taste dr\x81" "cken  -----",
};

enum class InfoRequest { None, Help, Version };

// --help or --version, whichever comes first.
InfoRequest infoRequest(const std::vector<std::string>& arguments);

// The usage text as UTF-8 lines, without the key prompt: nothing waits.
std::string helpText();
// "orvelled (ORVELL-EDT) <version>" and a line end.
std::string versionText();

}  // namespace orv

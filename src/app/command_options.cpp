/*
 * Picks out a --help or --version request and builds the answers as strings, the help from the
 * same rows the full-screen usage prints.
 */
#include "app/command_options.h"

#include "platform/machine/cp437.h"

namespace orv {

InfoRequest infoRequest(const std::vector<std::string>& arguments) {
  for (const std::string& a : arguments) {
    if (a == "--help") return InfoRequest::Help;
    if (a == "--version") return InfoRequest::Version;
  }
  return InfoRequest::None;
}

std::string helpText() {
  // The blank rows before the prompt go too: last drops from 20 to 18, leaving rows 0 to 17.
  int last = kUsageRowCount - 1;  // the key prompt stays out
  while (last > 0 && *kUsageRows[last - 1] == '\0') --last;
  std::string out;
  for (int i = 0; i < last; ++i) out += cp437ToUtf8(kUsageRows[i]) + "\n";
  return out;
}

std::string versionText() { return std::string("orvelled (ORVELL-EDT) ") + ORV_VERSION + "\n"; }

}  // namespace orv

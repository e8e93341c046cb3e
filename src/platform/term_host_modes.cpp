#include "platform/term_host_modes.h"

#include <cstring>

#include "platform/cp437.h"
#include "platform/term_impl.h"

namespace orv {

namespace term {

bool takesTitles(const char* termName, bool linuxConsole) {
  if (linuxConsole || termName == nullptr) return false;
  static const char* const kFamilies[] = {"xterm", "rxvt", "screen", "tmux", "alacritty", "foot",
                                          "kitty", "wezterm", "konsole", "gnome", "vte", "putty",
                                          "mintty", "st-", "contour", "ghostty"};
  for (const char* family : kFamilies)
    if (std::strncmp(termName, family, std::strlen(family)) == 0) return true;
  return std::strcmp(termName, "st") == 0;
}

std::string titleText(const std::string& cp437Name) {
  std::string name;
  for (char c : cp437Name) {
    const auto code = static_cast<unsigned char>(c);
    // A control code in a title could end the sequence early.
    if (code >= 0x20 && code != 0x7F) name += encodeUtf8(cp437ToUnicode(code));
  }
  return name.empty() ? "ORVELL-EDT" : name + " - ORVELL-EDT";
}

std::string titleSequence(const std::string& utf8) { return "\x1b]0;" + utf8 + "\x07"; }

}  // namespace term

void TerminalBackend::Impl::hostModesOn() {
  writeTerminal(term::kPasteModeOn);
  if (!titles) return;
  writeTerminal(term::kPushTitle);
  sendTitle();
}

void TerminalBackend::Impl::hostModesOff() {
  writeTerminal(term::kPasteModeOff);
  // A terminal without the title stack keeps the editor's title; there is
  // no asking it for its own.
  if (titles) writeTerminal(term::kPopTitle);
}

void TerminalBackend::Impl::sendTitle() {
  if (titles && !title.empty()) writeTerminal(term::titleSequence(title));
}

}  // namespace orv

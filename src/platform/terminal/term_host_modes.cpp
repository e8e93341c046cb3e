#include "platform/terminal/term_host_modes.h"

#include <unistd.h>

#include <chrono>
#include <cstring>

#include "platform/machine/cp437.h"
#include "platform/terminal/term_impl.h"
#include "platform/terminal/term_signals.h"

#define NCURSES_NOMACROS
#include <curses.h>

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

std::optional<int> metaModeReport(std::string_view sequence) {
  constexpr std::string_view head = "\x1b[?1036;";
  constexpr std::string_view tail = "$y";
  if (sequence.size() != head.size() + 1 + tail.size() || sequence.substr(0, head.size()) != head ||
      sequence.substr(head.size() + 1) != tail)
    return std::nullopt;
  const char n = sequence[head.size()];
  if (n < '0' || n > '4') return std::nullopt;
  return n - '0';
}

bool isDeviceAttributes(std::string_view sequence) {
  if (sequence.size() < 4 || sequence.substr(0, 3) != "\x1b[?" || sequence.back() != 'c') return false;
  for (char c : sequence.substr(3, sequence.size() - 4))
    if (!(c == ';' || (c >= '0' && c <= '9'))) return false;
  return true;
}

std::string metaModeRestore(std::optional<int> reported) {
  if (reported && (*reported == 1 || *reported == 3)) return "";
  return kMetaEscapeOff;
}

}  // namespace term

void TerminalBackend::Impl::hostModesOn() {
  writeTerminal(term::kPasteModeOn);
  // The console sends Alt as ESC by itself and would print the question.
  if (!linuxConsole) {
    // Asked once, before the mode is changed: the answer is the terminal's
    // own state. Without a terminal on both sides no answer can be read.
    if (!metaAsked && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
      writeTerminal(term::kMetaModeQuery);
      metaAsked = true;
    }
    writeTerminal(term::kMetaEscapeOn);
    term::resetMetaModeOnCrash(!term::metaModeRestore(metaReported).empty());
  }
  if (!titles) return;
  writeTerminal(term::kPushTitle);
  sendTitle();
}

void TerminalBackend::Impl::hostModesOff() {
  writeTerminal(term::kPasteModeOff);
  if (!linuxConsole) {
    awaitHostReplies();
    writeTerminal(term::metaModeRestore(metaReported));
    term::resetMetaModeOnCrash(false);
  }
  // A terminal without the title stack keeps the editor's title; there is
  // no asking it for its own.
  if (titles) writeTerminal(term::kPopTitle);
}

bool TerminalBackend::Impl::takeHostReply(const std::string& bytes) {
  if (!metaAsked || metaAnswered) return false;
  if (auto state = term::metaModeReport(bytes)) {
    // The first answer counts: it was given before the mode was changed.
    if (!metaReported) metaReported = state;
    if (active) term::resetMetaModeOnCrash(!term::metaModeRestore(metaReported).empty());
    return true;
  }
  if (!term::isDeviceAttributes(bytes)) return false;
  metaAnswered = true;
  return true;
}

void TerminalBackend::Impl::awaitHostReplies() {
  if (!metaAsked || metaAnswered || lost || input == nullptr) return;
  // A terminal answers at once; one that is slower has its answer read
  // and dropped by whatever reads the terminal next, as good as lost.
  constexpr int kReplyWaitMs = 200;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kReplyWaitMs);
  while (!metaAnswered) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return;
    const int got = readRaw(static_cast<int>(left));
    if (got == ERR) return;
    // Keys typed now come too late for the editor: it is ending.
    if (got > 0xFF) continue;
    std::string bytes;
    if (readBytes(got, bytes).kind == term::InputDecode::Kind::Dropped) takeHostReply(bytes);
  }
}

void TerminalBackend::Impl::sendTitle() {
  if (titles && !title.empty()) writeTerminal(term::titleSequence(title));
}

}  // namespace orv

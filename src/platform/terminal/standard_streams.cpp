/*
 * Tests standard input and output for a terminal and writes whole strings through unbuffered write
 * calls, repeating until done or failed.
 */
#include "platform/terminal/standard_streams.h"

#include <unistd.h>

#include <cerrno>

namespace orv {

namespace {

bool writeAll(int fd, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, or the loop could spin forever.
    if (n <= 0) return false;
    // After 3 of 10 bytes, the next call sends the other 7.
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string missingTerminalReason() {
  const bool in = isatty(STDIN_FILENO) == 1;
  const bool out = isatty(STDOUT_FILENO) == 1;
  if (in && out) return {};
  // At least one is redirected here, so the last case means output alone.
  const char* what = !in && !out ? "Standardeingabe und -ausgabe sind"
                     : !in       ? "die Standardeingabe ist"
                                 : "die Standardausgabe ist";
  return std::string("ORVELL-EDT l\xC3\xA4uft nur in einem Terminal: ") + what + " umgeleitet.";
}

bool writeStandardOutput(const std::string& text) { return writeAll(STDOUT_FILENO, text); }

void writeStandardError(const std::string& text) { (void)writeAll(STDERR_FILENO, text); }

}  // namespace orv

#include "platform/machine/machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace orv {

int64_t parseMemorySize(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  size_t start = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (i == start || i - start > 15) return -1;
  int64_t value = std::stoll(text.substr(start, i - start));
  if (i < text.size()) {
    char unit = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    if (unit == 'K') value <<= 10;
    else if (unit == 'M') value <<= 20;
    else if (unit == 'G') value <<= 30;
    else return -1;
    ++i;
  }
  return i == text.size() ? value : -1;
}

int64_t availableFromMeminfo(const char* meminfo) {
  const char* at = std::strstr(meminfo, "MemAvailable:");
  // The field name only where a line starts.
  while (at != nullptr && at != meminfo && at[-1] != '\n') at = std::strstr(at + 1, "MemAvailable:");
  if (at == nullptr) return -1;
  at += std::strlen("MemAvailable:");
  while (*at == ' ' || *at == '\t') ++at;
  if (!std::isdigit(static_cast<unsigned char>(*at))) return -1;
  int64_t kb = 0;
  for (int digits = 0; std::isdigit(static_cast<unsigned char>(*at)); ++at) {
    if (++digits > 15) return -1;  // more kB than any machine has: a damaged text, not a size
    kb = kb * 10 + (*at - '0');
  }
  return kb * 1024;
}

int64_t textBudgetFrom(const std::map<std::string, std::string>& env, const char* meminfo) {
  auto it = env.find("ORVELLED_MEM");
  if (it != env.end()) {
    int64_t v = parseMemorySize(it->second);
    if (v >= 0) return v;
  }
  int64_t available = meminfo == nullptr ? -1 : availableFromMeminfo(meminfo);
  if (available < 0) available = int64_t{512} << 20;  // no /proc: assume a modest machine
  // Half: what the rest of the editor (undo, a copy while formatting, the
  // screen) and the other programs need must still fit beside the text.
  return available / 2;
}

// One read and a plain scan: a file stream here would be the first user of
// the C++ locale machinery and set all of it up during start-up.
int64_t textBudgetFrom(const std::map<std::string, std::string>& env) {
  auto it = env.find("ORVELLED_MEM");
  if (it != env.end() && parseMemorySize(it->second) >= 0) return textBudgetFrom(env, nullptr);
  char buf[8192];
  size_t len = 0;
  const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    for (ssize_t n; len < sizeof buf - 1 && (n = ::read(fd, buf + len, sizeof buf - 1 - len)) != 0;) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      len += static_cast<size_t>(n);
    }
    ::close(fd);
  }
  buf[len] = '\0';
  return textBudgetFrom(env, fd >= 0 ? buf : nullptr);
}

static std::string envValue(const std::map<std::string, std::string>& env, const char* name) {
  auto it = env.find(name);
  return it == env.end() ? std::string() : it->second;
}

Machine::Machine(Backend& b, const MachineSetup& setup)
    : backend(b),
      drives(envValue(setup.environment, "ORVELLED_DRIVES")),
      commandTail(setup.commandTail),
      arguments(setup.arguments),
      programFile(setup.programFile),
      textBudget(textBudgetFrom(setup.environment)),
      env_(setup.environment) {
  drives.adoptHostDirectory(setup.hostCwd);
  drives.followProcessCwd = setup.followProcessCwd;
}

std::string Machine::getenv(const std::string& name) const {
  auto it = env_.find(name);
  return it == env_.end() ? std::string() : it->second;
}

}  // namespace orv

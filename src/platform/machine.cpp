/*
 * Sets up a Machine from its backend and a MachineSetup, and works out how much memory the text
 * may use. The budget comes from the environment map if it holds a readable size, otherwise from
 * the memory the host reports as available.
 */
#include "platform/machine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace orv {

// Accepts leading blanks, digits and one optional unit in either case: "2M" is 2097152. Anything
// after that, as in "64KB", gives -1.
int64_t parseMemorySize(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  size_t start = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  // Fifteen digits always fit std::stoll, which would throw on a larger number.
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

// One read and a plain scan: a file stream here would be the first user of
// the C++ locale machinery and set all of it up during start-up.
static int64_t availableHostMemory() {
  const int64_t fallback = int64_t{512} << 20;  // no /proc: assume a modest machine
  const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fallback;
  char buf[8192];
  size_t len = 0;
  // A read may return less than asked for, so it repeats until the end or a full buffer, keeping
  // one byte for the terminator strstr needs.
  for (ssize_t n; len < sizeof buf - 1 && (n = ::read(fd, buf + len, sizeof buf - 1 - len)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    len += static_cast<size_t>(n);
  }
  ::close(fd);
  buf[len] = '\0';
  // The line feed in the pattern ties the match to the start of a line.
  const char* at = std::strstr(buf, "\nMemAvailable:");
  if (at == nullptr) return fallback;
  at += std::strlen("\nMemAvailable:");
  while (*at == ' ' || *at == '\t') ++at;
  if (!std::isdigit(static_cast<unsigned char>(*at))) return fallback;
  int64_t kb = 0;
  for (; std::isdigit(static_cast<unsigned char>(*at)); ++at) kb = kb * 10 + (*at - '0');
  return kb * 1024;
}

// A readable ORVELLED_MEM wins, even 0. Otherwise a quarter of the available memory counts, up to
// 1 GiB: 2 GiB gives 512 MiB, 8 GiB gives 1 GiB.
int64_t textBudgetFrom(const std::map<std::string, std::string>& env) {
  auto it = env.find("ORVELLED_MEM");
  if (it != env.end()) {
    int64_t v = parseMemorySize(it->second);
    if (v >= 0) return v;
  }
  int64_t quarter = availableHostMemory() / 4;
  const int64_t cap = int64_t{1} << 30;
  return quarter > cap ? cap : quarter;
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

// Looks in env_, not in the process environment. An unset name and an empty value look the same to
// the caller.
std::string Machine::getenv(const std::string& name) const {
  auto it = env_.find(name);
  return it == env_.end() ? std::string() : it->second;
}

}  // namespace orv

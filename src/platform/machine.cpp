#include "platform/machine.h"

#include <cctype>
#include <fstream>
#include <sstream>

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

static int64_t availableHostMemory() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  int64_t kb = 0;
  std::string unit;
  while (in >> key >> kb >> unit) {
    if (key == "MemAvailable:") return kb * 1024;
  }
  return int64_t{512} << 20;  // no /proc: assume a modest machine
}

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

std::string Machine::getenv(const std::string& name) const {
  auto it = env_.find(name);
  return it == env_.end() ? std::string() : it->second;
}

}  // namespace orv

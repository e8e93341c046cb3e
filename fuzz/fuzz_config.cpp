// The configuration reader on any entry block: every entry line kind, bad
// values, missing and extra lines. Error boxes are answered at once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "fuzz_backend.h"
#include "platform/machine/machine.h"

using namespace orv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> entries;
  std::string line;
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      entries.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) entries.push_back(line);
  fuzzing::AnsweringBackend backend(" ");
  Machine machine(backend, MachineSetup{});
  EditorState s(machine);
  const ConfigReading reading = interpretConfigEntries(entries);
  try {
    adoptConfigReading(s, reading);
  } catch (const fuzzing::TooManyKeys&) {
  }
  const EditorConfig& c = reading.config;
  // What the reader lets through must be in its ranges.
  if (c.rightMargin > 79 || c.leftMargin < 0 || c.leftMargin > 58) __builtin_trap();
  if (c.linesPerPage != 0 && c.linesPerPage < 2) __builtin_trap();
  return 0;
}

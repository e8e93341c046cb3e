#include "terminfo_caps.h"

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>

#include "platform/terminal/term_impl.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace orvtest {

std::optional<orv::term::PaintCaps> terminfoCaps(const char* name, orv::term::ColourMode mode) {
  // Each entry is read once and stays loaded to the end: the controls are
  // worked out from it as they are used.
  static auto* loaded = new std::map<std::string, TERMINAL*>;
  auto it = loaded->find(name);
  if (it == loaded->end()) {
    int error = 0;
    if (setupterm(name, STDOUT_FILENO, &error) != OK) return std::nullopt;
    it = loaded->emplace(name, cur_term).first;
  }
  set_curterm(it->second);
  // What is known of a terminal beyond its entry goes by its name.
  const char* before = std::getenv("TERM");
  const std::string saved = before ? before : "";
  setenv("TERM", name, 1);
  orv::term::PaintCaps caps = orv::term::describeTerminal(mode).paint;
  if (before)
    setenv("TERM", saved.c_str(), 1);
  else
    unsetenv("TERM");
  return caps;
}

}  // namespace orvtest

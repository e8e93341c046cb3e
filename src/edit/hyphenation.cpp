#include "edit/hyphenation.h"

#include <memory>

#include "core/display.h"
#include "ui/window_services.h"

namespace orv {

namespace {

// Read once a session and handed on over restarts: a new document need
// not read them again.
bool patternsReady(EditorState& s) {
  HyphenationState& h = s.hyphenation;
  if (!h.patterns) h.patterns = s.carried.hyphenPatterns;
  if (!h.patterns) {
    h.patterns = std::make_shared<Hyphenator>();
    h.patterns->open("de_DE");
    s.carried.hyphenPatterns = h.patterns;
  }
  return h.patterns->isOpen();
}

}  // namespace

void startHyphenation(EditorState& s) {
  const bool wanted = s.carried.hyphenationOn >= 0 ? s.carried.hyphenationOn == 1 : s.config.hyphenation;
  s.hyphenation.on = wanted && patternsReady(s);
}

void toggleHyphenation(EditorState& s) {
  if (!s.hyphenation.on && !patternsReady(s)) {
    showError(s, "  Keine Silbentrennung: die Trennmuster (hyphen-de) fehlen  -- Taste dr\x81" "cken --  ");
    return;
  }
  s.hyphenation.on = !s.hyphenation.on;
  s.carried.hyphenationOn = s.hyphenation.on ? 1 : 0;
  // The ruler shows whether it is on.
  drawFrame(s);
}

}  // namespace orv

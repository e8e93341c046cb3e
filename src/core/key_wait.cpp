#include "core/key_wait.h"

#include "config/key_codes.h"
#include "core/main_loop.h"
#include "core/program_flow.h"
#include "files/saver.h"

namespace orv {

namespace {
constexpr int kPollMs = 50;
constexpr double kClockPeriod = 20.0;

// The terminal is gone or the system asks the editor to end: nobody can
// answer a question now, so a changed text goes to a rescue copy first.
[[noreturn]] void endOnSignal(EditorState& s) {
  writeRescueCopy(s);
  throw ProgramEnd{1};
}
}  // namespace

void serviceClock(EditorState& s) {
  if (!s.clockOn) return;
  double now = s.machine.secondsSinceMidnight();
  // After midnight the next tick lies "ahead" by almost a day: run it.
  if (now >= s.nextClockTime || s.nextClockTime - now > kClockPeriod) {
    s.nextClockTime = now + kClockPeriod;
    clockEvent(s);
  }
}

KeyCode pollMouse(EditorState&) {
  // Clicks are not translated into keys on this screen yet.
  return {};
}

KeyCode readKey(EditorState& s) {
  serviceClock(s);
  InputEvent ev = s.machine.poll(kPollMs);
  switch (ev.kind) {
    case InputEvent::Kind::None:
      return {};
    case InputEvent::Kind::Mouse:
      return pollMouse(s);
    case InputEvent::Kind::Hangup:
    case InputEvent::Kind::Terminate:
      endOnSignal(s);
    case InputEvent::Kind::Key:
      break;
  }
  if (ev.key.hotKey != 0) {
    if (s.hotKeysOn) {
      runHotKey(s, ev.key.hotKey);
      return {};
    }
    // A trap that is off does not remember the press; Shift+arrows still
    // work as plain arrows in dialogs.
    if (ev.key.hotKey >= 17) return {};
  }
  return ev.key.code;
}

KeyCode waitForKey(EditorState& s) {
  for (;;) {
    KeyCode k = readKey(s);
    if (!k.empty()) return k;
  }
}

KeyCode waitForKeyboard(EditorState& s) {
  for (;;) {
    serviceClock(s);
    InputEvent ev = s.machine.poll(kPollMs);
    if (ev.kind == InputEvent::Kind::Hangup || ev.kind == InputEvent::Kind::Terminate) endOnSignal(s);
    if (ev.kind == InputEvent::Kind::Key && !ev.key.code.empty()) return ev.key.code;
  }
}

}  // namespace orv

#include "core/key_wait.h"

#include "config/key_codes.h"
#include "config/mouse_input.h"
#include "core/main_loop.h"
#include "core/program_flow.h"
#include "files/saver.h"

namespace orv {

namespace {
constexpr int kPollMs = 50;
// While a button is held its click repeats, paced by the pause that follows
// each click; a full wait for input on top would slow the repeat down.
constexpr int kHeldPollMs = 5;
constexpr double kClockPeriod = 20.0;
}  // namespace

void endOnSignal(EditorState& s) {
  // Nobody can answer a question now, so a changed text goes to a rescue
  // copy first.
  writeRescueCopy(s);
  throw ProgramEnd{1};
}

void serviceClock(EditorState& s) {
  if (!s.clockOn) return;
  double now = s.machine.secondsSinceMidnight();
  // After midnight the next tick lies "ahead" by almost a day: run it.
  if (now >= s.nextClockTime || s.nextClockTime - now > kClockPeriod) {
    s.nextClockTime = now + kClockPeriod;
    clockEvent(s);
  }
}

KeyCode readKey(EditorState& s) {
  serviceClock(s);
  const bool held = s.machine.backend.mouse().buttons != 0;
  InputEvent ev = s.machine.poll(held ? kHeldPollMs : kPollMs);
  switch (ev.kind) {
    case InputEvent::Kind::None:
    case InputEvent::Kind::Mouse: {
      // A terminal reports a press once; the button state says whether it
      // is still held.
      KeyCode key;
      pollMouse(s, key);
      if (!key.empty()) s.lastKeyFromMouse = true;
      return key;
    }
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
  s.lastKeyFromMouse = false;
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

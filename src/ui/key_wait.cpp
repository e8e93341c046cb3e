#include "ui/key_wait.h"

#include <cstdio>

#include "core/control_flow.h"
#include "platform/machine/keys.h"
#include "ui/click_zones.h"
#include "ui/mouse_input.h"

namespace orv {

namespace {
constexpr int kPollMs = 50;
// While a button is held its click repeats, paced by the pause that follows
// each click; a full wait for input on top would slow the repeat down.
constexpr int kHeldPollMs = 5;
constexpr double kClockPeriod = 20.0;

std::string twoDigits(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", ((n % 100) + 100) % 100);
  return buf;
}

}  // namespace

void endOnSignal(EditorState&) { throw TerminalLost{}; }

void clockEvent(EditorState& s) {
  Screen& sc = s.screen();
  const CursorState saved = sc.cursor;
  const LocalDateTime t = s.machine.backend.now();
  sc.color(s.colours.colorKeyName, s.colours.colorFrame);
  sc.printAt(1, 65, twoDigits(t.day) + "." + twoDigits(t.month) + "." + twoDigits(t.year) + "  " +
                        twoDigits(t.hour) + ":" + twoDigits(t.minute));
  sc.color(s.colours.colorText, s.colours.colorBackground);
  sc.cursor = saved;
  if (s.hooks.clockTick) s.hooks.clockTick(s);
}

void serviceClock(EditorState& s) {
  if (!s.clockOn) return;
  const double now = s.machine.steadySeconds();
  if (now >= s.nextClockTime || s.nextClockTime - now > kClockPeriod) {
    s.nextClockTime = now + kClockPeriod;
    clockEvent(s);
  }
}

namespace {

// The screen saver's delay counts from here.
void noteKey(EditorState& s) { s.lastKeyTime = s.machine.steadySeconds(); }

}  // namespace

void serviceJournal(EditorState& s, bool idle) {
  // Only hands the records on: the journal's own thread writes them.
  s.journal.service(idle, s.lastKeyTime);
}

namespace {

// A key as a wait that takes no characters beyond CP437 hands it over;
// empty, after the beep, for such a character.
KeyCode keyFor(EditorState& s, const KeyCode& key, UnicodeKeys unicode) {
  if (unicode == UnicodeKeys::taken || unicodeOfKey(key) == 0) return key;
  KeyCode known = cp437KeyOf(key);
  if (unicodeOfKey(known) == 0) return known;
  s.machine.backend.beep();
  return {};
}

// paste, when given, takes pasted text; other waits refuse it.
KeyPress readPressOrPaste(EditorState& s, std::optional<PastedText>* paste, UnicodeKeys unicode) {
  serviceClock(s);
  serviceJournal(s, false);
  const bool held = s.machine.backend.mouse().buttons != 0;
  InputEvent ev = s.machine.poll(held ? kHeldPollMs : kPollMs);
  switch (ev.kind) {
    case InputEvent::Kind::None:
      serviceJournal(s, true);
      [[fallthrough]];
    case InputEvent::Kind::Mouse: {
      // A terminal reports a press once; the button state says whether it
      // is still held.
      KeyPress p = pollMouse(s);
      if (!p.empty()) noteKey(s);
      return p;
    }
    case InputEvent::Kind::Hangup:
    case InputEvent::Kind::Terminate:
      endOnSignal(s);
    case InputEvent::Kind::Paste:
      if (paste == nullptr) {
        s.machine.backend.beep();
        return {};
      }
      *paste = std::move(ev.paste);
      noteKey(s);
      return {};
    case InputEvent::Kind::Key:
      break;
  }
  // Every key the user presses is activity, a hot key (whose window
  // waits on its own) and a key the caller passes over among them.
  noteKey(s);
  if (ev.key.hotKey != 0) {
    if (s.hotKeysOn) {
      if (s.hooks.hotKey) s.hooks.hotKey(s, ev.key.hotKey);
      return {};
    }
    // A trap that is off does not remember the press; Shift+arrows still
    // work as plain arrows in dialogs.
    if (ev.key.hotKey >= trap::kCtrlAltL) return {};
  }
  const KeyCode key = keyFor(s, ev.key.code, unicode);
  if (key.empty()) return {};
  return pressOf(key);
}

}  // namespace

KeyPress readKeyPress(EditorState& s, UnicodeKeys unicode) { return readPressOrPaste(s, nullptr, unicode); }

KeyCode readKey(EditorState& s) { return readKeyPress(s).key; }

KeyOrPaste readKeyOrPaste(EditorState& s) {
  KeyOrPaste in;
  const bool intoText = s.text.charset().isUnicode() && s.prefix == PrefixMode::None;
  in.key = readPressOrPaste(s, &in.paste, intoText ? UnicodeKeys::taken : UnicodeKeys::refused).key;
  return in;
}

KeyPress waitForPress(EditorState& s, UnicodeKeys unicode) {
  for (;;) {
    KeyPress p = readKeyPress(s, unicode);
    if (!p.empty()) return p;
  }
}

KeyCode waitForKey(EditorState& s) {
  for (;;) {
    KeyPress p = readKeyPress(s);
    if (!p.key.empty()) return p.key;
  }
}

KeyCode waitForKeyboard(EditorState& s) {
  for (;;) {
    serviceClock(s);
    serviceJournal(s, false);
    InputEvent ev = s.machine.poll(kPollMs);
    if (ev.kind == InputEvent::Kind::None) serviceJournal(s, true);
    if (ev.kind == InputEvent::Kind::Hangup || ev.kind == InputEvent::Kind::Terminate) endOnSignal(s);
    if (ev.kind == InputEvent::Kind::Key && !ev.key.code.empty()) {
      noteKey(s);
      const KeyCode key = keyFor(s, ev.key.code, UnicodeKeys::refused);
      if (!key.empty()) return key;
    }
  }
}

}  // namespace orv

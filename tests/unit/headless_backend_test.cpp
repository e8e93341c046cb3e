/*
 * Checks a HeadlessBackend by itself: input comes from a script, time from a clock that is set and
 * advanced by hand, and output is recorded for comparison. The scripted tests load their steps and
 * then call poll once per expected event. Poll also changes what now and mouse report, so the
 * checks between polls depend on their order.
 */
#include "platform/machine/headless_backend.h"

#include <gtest/gtest.h>

#include "editor_fixture.h"

namespace orv {
namespace {

using testing_editor::keyStep;
using testing_editor::mouseStep;
using testing_editor::textStep;
using testing_editor::waitStep;

TEST(HeadlessBackend, StepsArriveInOrderThenTheScriptEnds) {
  HeadlessBackend b;
  // Braces pick the initializer list, so the key is two characters, code 0 and code 59.
  // Parentheses would mean a count of 0 and give an empty string.
  b.setScript({keyStep(std::string{'\0', 59}), textStep("ab"), textStep(""), waitStep(5),
               keyStep("\x1B")});
  // Pushed after the script is loaded, this key arrives behind ESC and keeps its 15; scripted keys
  // carry 0.
  b.pushKey(KeyEvent{std::string{'\0', 80}, 15});

  const struct {
    InputEvent::Kind kind;
    KeyEvent key;
  } expected[] = {
      {InputEvent::Kind::Key, {std::string{'\0', 59}, 0}},
      {InputEvent::Kind::Key, {"a", 0}},
      {InputEvent::Kind::Key, {"b", 0}},
      {InputEvent::Kind::None, {}},
      {InputEvent::Kind::Key, {"\x1B", 0}},
      {InputEvent::Kind::Key, {std::string{'\0', 80}, 15}},
  };
  for (const auto& e : expected) {
    const InputEvent ev = b.poll(50);
    EXPECT_EQ(ev.kind, e.kind);
    EXPECT_EQ(ev.key, e.key);
  }
  // Only the wait moved the clock: 37800 + 5. The 50 passed to each of the six polls adds nothing.
  EXPECT_DOUBLE_EQ(b.now().secondsSinceMidnight, 10 * 3600 + 30 * 60 + 5);

  // Each poll past the script uses up one idle poll and gives None; at 0 the next one throws.
  b.idlePolls = 2;
  EXPECT_EQ(b.poll(50).kind, InputEvent::Kind::None);
  EXPECT_EQ(b.poll(50).kind, InputEvent::Kind::None);
  EXPECT_EQ(b.idlePolls, 0);
  EXPECT_THROW(b.poll(50), ScriptFinished);
}

TEST(HeadlessBackend, MouseStepsSetTheCellAndAClickIsReleasedByTheNextKey) {
  HeadlessBackend b;
  b.setScript({mouseStep(3, 20, 1), mouseStep(3, 40, 1), mouseStep(25, 80, 2), keyStep("x")});
  EXPECT_EQ(b.poll(0).kind, InputEvent::Kind::Mouse);
  // Cells count from 1 and are 8 units wide and high: column 20 gives (20 - 1) * 8 = 152, row 3
  // gives 16.
  EXPECT_EQ(b.mouse().x, 152);
  EXPECT_EQ(b.mouse().y, 16);
  EXPECT_EQ(b.mouse().buttons, 1);
  EXPECT_EQ(b.poll(0).kind, InputEvent::Kind::Mouse);  // dragging: still held
  EXPECT_EQ(b.mouse().x, 312);
  EXPECT_EQ(b.mouse().buttons, 1);
  EXPECT_EQ(b.poll(0).kind, InputEvent::Kind::Mouse);
  EXPECT_EQ(b.mouse().x, 632);
  EXPECT_EQ(b.mouse().y, 192);
  EXPECT_EQ(b.mouse().buttons, 2);
  EXPECT_EQ(b.poll(0).key.code, "x");
  EXPECT_EQ(b.mouse().buttons, 0);
  EXPECT_EQ(b.mouse().x, 632);  // the pointer stays where it was
}

TEST(HeadlessBackend, Clock) {
  HeadlessBackend b;
  LocalDateTime t = b.now();
  EXPECT_EQ(t.year, 2026);
  EXPECT_EQ(t.month, 12);
  EXPECT_EQ(t.day, 22);
  EXPECT_EQ(t.hour, 10);
  EXPECT_EQ(t.minute, 30);
  EXPECT_DOUBLE_EQ(t.secondsSinceMidnight, 37800);

  // Crossing midnight, month ends and leap days.
  const struct {
    int y, mo, d, h, mi;
    // s counts within the minute, but es below counts from midnight: 8:06:07.25 is 28800 + 360 +
    // 7.25 = 29167.25.
    double s, advance;
    int ey, emo, ed, eh, emi;
    double es;
  } cases[] = {
      {2026, 12, 31, 23, 59, 50, 15, 2027, 1, 1, 0, 0, 5},
      {2024, 2, 28, 12, 0, 0, 86400, 2024, 2, 29, 12, 0, 43200},
      {2023, 2, 28, 12, 0, 0, 86400, 2023, 3, 1, 12, 0, 43200},
      {2000, 2, 29, 0, 0, 0, 0, 2000, 2, 29, 0, 0, 0},
      {2100, 2, 28, 23, 0, 0, 3600, 2100, 3, 1, 0, 0, 0},
      {1970, 1, 1, 0, 0, 0.5, -1, 1969, 12, 31, 23, 59, 86399.5},
      {2026, 6, 15, 8, 5, 7.25, 3 * 86400 + 60, 2026, 6, 18, 8, 6, 29167.25},
  };
  for (const auto& c : cases) {
    b.setTime(c.y, c.mo, c.d, c.h, c.mi, c.s);
    b.advance(c.advance);
    t = b.now();
    EXPECT_EQ(t.year, c.ey) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(t.month, c.emo) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(t.day, c.ed) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(t.hour, c.eh) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(t.minute, c.emi) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_DOUBLE_EQ(t.secondsSinceMidnight, c.es) << c.y << "-" << c.mo << "-" << c.d;
  }
}

TEST(HeadlessBackend, RecordsPresentationAndSound) {
  HeadlessBackend b;
  VideoMemory v;
  v.set(25, 80, 'Z', 0x1F);
  CursorState c;
  c.row = 7;
  c.visible = true;
  b.present(v, c);
  b.present(v, c);
  b.tone(800, 100);
  b.beep();
  EXPECT_EQ(b.presents, 2);
  EXPECT_EQ(b.lastVideo, v);
  EXPECT_EQ(b.lastCursor, c);
  // The list takes the first argument alone, and beep adds nothing to it.
  EXPECT_EQ(b.tones, std::vector<int>{800});
  EXPECT_EQ(b.beeps, 1);
}

}  // namespace
}  // namespace orv

/*
 * These tests run the screen saver on a headless machine whose input is a script of keys and
 * waits. The fixture joins a scratch directory, an editor and a backend that records when graphics
 * first appear. Some tests reach the saver through the editor's key wait or an open dialog, others
 * call it directly with a fixed seed. A script that runs out throws ScriptFinished, which is how
 * the endless waits end.
 */
#include "accessories/screen_saver.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "accessories/calculator.h"
#include "accessories/calendar.h"
#include "app/program_flow.h"
#include "core/control_flow.h"
#include "editor_fixture.h"
#include "files/file_selector.h"
#include "platform/machine/key_notation.h"
#include "scratch_fs.h"
#include "ui/key_wait.h"
#include "ui/window_services.h"

namespace orv {
namespace {

using testing_editor::Lines;
using testing_editor::TestEditor;

// Notes when the saver's picture first appears; can hang up while it shows.
class WatchingBackend : public HeadlessBackend {
 public:
  // Negative means that no picture has come yet. Tests that run several cases set it back before
  // each one.
  double firstPicture = -1;
  bool hangUpInSaver = false;
  void presentGraphics(const GraphicsScreen& picture) override {
    if (firstPicture < 0) firstPicture = steadySeconds();
    HeadlessBackend::presentGraphics(picture);
  }
  InputEvent poll(int timeoutMs) override {
    // Waits for at least four pictures, so the hang-up meets a saver that is already drawing and
    // not its start.
    if (hangUpInSaver && graphicsShown && graphicsPresents > 3) {
      InputEvent e;
      e.kind = InputEvent::Kind::Hangup;
      return e;
    }
    return HeadlessBackend::poll(timeoutMs);
  }
};

// A base class of its own, listed before TestEditor: bases are built in that order, so the
// directory exists when the editor's constructor argument reads its path, and it outlives the
// editor.
struct SaverScratch {
  testing_fs::ScratchDir dir{"saver"};
};

class ScreenSaverTest : public ::testing::Test, public SaverScratch, public TestEditor<WatchingBackend> {
 protected:
  ScreenSaverTest() : TestEditor<WatchingBackend>(testing_editor::mappedDrives("D=" + dir.path())) {
    s.colours.colorKeyName = 15;
    s.colours.colorFrame = 3;
    s.colours.colorText = 14;
    s.colours.colorBackground = 1;
  }
  void keys(const std::string& script) { backend.setScript(parseKeyScript(script)); }
  // The editor idles in its key wait with the clock event on, from a key
  // at the current time, until the script is used up.
  void idle() {
    s.clockOn = true;
    s.lastKeyTime = machine.steadySeconds();
    // The first clock event is due 20 seconds after the key; the upper bound in the start test
    // allows for this delay.
    s.nextClockTime = s.lastKeyTime + 20;
    try {
      for (;;) waitForKey(s);
    } catch (const ScriptFinished&) {
    }
  }
};

TEST_F(ScreenSaverTest, StartsAtTheFirstClockEventAfterTheIdleTime) {
  const struct {
    const char* what;
    int minutes;
    int hour, minute, second;
    bool starts;
  } cases[] = {
      {"off", 0, 10, 0, 0, false},
      {"one minute", 1, 10, 0, 0, true},
      {"across midnight", 1, 23, 59, 30, true},
      {"five minutes", 5, 12, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    backend.setTime(2026, 12, 31, c.hour, c.minute, c.second);
    backend.firstPicture = -1;
    s.config.screenSaverMinutes = c.minutes;
    std::string script;
    // One-second waits for two minutes longer than the idle time, 180 for a setting of one minute.
    // The closing x then ends a running saver.
    for (int i = 0; i < 60 * (c.minutes + 2); ++i) script += "Warte:1 ";
    keys(script + "x");
    const double start = machine.steadySeconds();
    idle();
    if (!c.starts) {
      EXPECT_LT(backend.firstPicture, 0);
      continue;
    }
    ASSERT_GE(backend.firstPicture, 0);
    const double after = backend.firstPicture - start;
    // With one minute set, the first picture must come later than 60 and no later than 80 seconds
    // after the start.
    EXPECT_GT(after, 60.0 * c.minutes);
    EXPECT_LE(after, 60.0 * c.minutes + 20);
    EXPECT_FALSE(backend.graphicsShown);
  }
}

// A dialog the user keeps typing in holds the saver off, whatever it does
// with the keys, and the idle time counts from the last of them. The file
// selector's bar keys and the keys the calendar and a question pass over
// once let it start.
TEST_F(ScreenSaverTest, KeysInADialogHoldItOff) {
  const struct {
    const char* what;
    const char* key;
    std::function<void()> open;
  } cases[] = {
      {"file selector, the bar", "Rechts", [&] { selectFile(s, "D:\\*.*"); }},
      {"calendar, a key it passes over", "x", [&] { showCalendar(s); }},
      {"question, a wrong key", "x", [&] { askYesNo(s, " Wirklich ?    /   ", ScreenContext::OverwriteQuestion); }},
      {"calculator", "5", [&] { runCalculator(s); }},
  };
  s.config.screenSaverMinutes = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    backend.firstPicture = -1;
    std::string script;
    // Each key comes 40 seconds after the one before, under the limit of 60, while the whole
    // script lasts 210.
    for (int i = 0; i < 5; ++i) script += std::string("Warte:40 ") + c.key + " ";
    keys(script + "Warte:10");
    const double start = machine.steadySeconds();
    s.clockOn = true;
    s.lastKeyTime = start;
    s.nextClockTime = start + 20;
    // None of the keys closes its dialog, so the call is left only when the script runs out.
    EXPECT_THROW(c.open(), ScriptFinished);
    EXPECT_LT(backend.firstPicture, 0);
    // Five waits of 40 seconds put the last key at 200; the final wait of 10 must not count.
    EXPECT_DOUBLE_EQ(s.lastKeyTime, start + 200);
  }
}

TEST_F(ScreenSaverTest, AKeyEndsItAndEverythingIsAsBefore) {
  // A dialog is open under the saver.
  machine.screen.color(14, 1);
  machine.screen.cls();
  showMessage(s, " Ein offenes Fenster ", " Hinweis ", 0, 7, 10);
  // Colours, cursor place and cursor shape differ from those the dialog was drawn with, so
  // restoring only the picture would be noticed.
  machine.screen.color(11, 4);
  machine.screen.locate(11, 12);
  machine.screen.showCursor(true);
  machine.screen.setCursorShape(3, 7);
  machine.present();
  const VideoMemory before = machine.screen.video;
  const CursorState cursor = machine.screen.cursor;
  // A click and its release between the figures do not end it.
  keys("Warte:2 Maus:5,5,1 Warte:1 Maus:5,5,0 Warte:8 x");
  runScreenSaver(s, 80, 7);
  // Had the saver left the x in the queue, this poll would return it instead of throwing.
  EXPECT_THROW(backend.poll(0), ScriptFinished) << "the key was taken";
  EXPECT_GT(backend.graphicsPresents, 3);
  EXPECT_FALSE(backend.graphicsShown);
  EXPECT_TRUE(machine.screen.video == before);
  EXPECT_EQ(machine.screen.cursor, cursor);
  EXPECT_EQ(machine.screen.fg(), 11);
  EXPECT_EQ(machine.screen.bg(), 4);
  // The comparison above covers the machine's own screen memory; presenting again checks what
  // reaches the backend.
  machine.present();
  EXPECT_TRUE(backend.lastVideo == before);
}

TEST_F(ScreenSaverTest, PicturesRepeatWithTheSeedAndKeepToTheMode) {
  auto picture = [&](uint64_t seed, int videoSegment) {
    s.startup.videoSegment = videoSegment;
    keys("Warte:3 Warte:3 Warte:3 x");
    runScreenSaver(s, 80, seed);
    // Returns a copy, so a later run cannot change an earlier picture.
    return *backend.lastGraphics;
  };
  const GraphicsScreen a = picture(5, 0xB800), b = picture(5, 0xB800), c = picture(6, 0xB800);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
  EXPECT_EQ(a.mode(), GraphicsMode::Cga4);
  int lit = 0;
  for (uint8_t p : a.pixels()) {
    EXPECT_LT(p, 4);
    lit += p != 0;
  }
  EXPECT_GT(lit, 20) << "figures and a wipe were drawn";
  EXPECT_EQ(picture(5, 0xB000).mode(), GraphicsMode::Hercules);
}

TEST_F(ScreenSaverTest, HangUpInTheSaverLeavesARescueCopy) {
  setText({"gerettet", "zwei"});
  // D: is mapped to the scratch directory, so the rescue copy is looked for there under the same
  // name with the ending SAV.
  s.doc.path = "D:\\BRIEF.TXT";
  s.text.setModified(true);
  s.layout.saveLayout = true;
  backend.hangUpInSaver = true;
  keys("Warte:1 Warte:1 Warte:1 Warte:1 Warte:1 x");
  EXPECT_THROW(rescueOnLostTerminal(s, [&] { runScreenSaver(s, 80, 1); }), ProgramEnd);
  EXPECT_FALSE(backend.graphicsShown);
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/BRIEF.SAV"));
}

}  // namespace
}  // namespace orv

// An editor on the headless machine, for tests that call its operations
// directly: backend, machine and editor state, and helpers to put a text in
// and the cursor on it. Also the script steps the headless backend plays.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_hooks.h"
#include "core/editor_state.h"
#include "platform/machine/headless_backend.h"
#include "platform/machine/machine.h"

namespace orv::testing_editor {

using Lines = std::vector<std::string>;

inline ScriptStep keyStep(KeyCode code, int hotKey = 0) {
  ScriptStep st;
  st.key = KeyEvent{std::move(code), hotKey};
  return st;
}

inline ScriptStep textStep(std::string text) {
  ScriptStep st;
  st.kind = ScriptStep::Kind::Text;
  st.text = std::move(text);
  return st;
}

inline ScriptStep waitStep(double seconds) {
  ScriptStep st;
  st.kind = ScriptStep::Kind::Wait;
  st.seconds = seconds;
  return st;
}

inline ScriptStep mouseStep(int row, int col, int buttons) {
  ScriptStep st;
  st.kind = ScriptStep::Kind::Mouse;
  st.row = row;
  st.col = col;
  st.buttons = buttons;
  return st;
}

// A headless backend that lets a test look at the editor at the moment its
// script runs out, while the dialog under test still waits: the dialog's
// scope gives the caller's context back as the end unwinds.
class ProbingBackend : public HeadlessBackend {
 public:
  InputEvent poll(int timeoutMs) override {
    try {
      return HeadlessBackend::poll(timeoutMs);
    } catch (const ScriptFinished&) {
      if (atScriptEnd) atScriptEnd();
      throw;
    }
  }
  std::function<void()> atScriptEnd;
};

// A machine with drives mapped the way ORVELLED_DRIVES maps them
// ("D=/tmp/x;P=/tmp/y"), started in hostCwd when there is one.
inline MachineSetup mappedDrives(const std::string& drives, const std::string& hostCwd = "") {
  MachineSetup setup;
  setup.environment["ORVELLED_DRIVES"] = drives;
  setup.hostCwd = hostCwd;
  return setup;
}

// Built in member order: the backend first, the state last. Backend may be
// a HeadlessBackend that records or fakes more.
template <class Backend = HeadlessBackend>
struct TestEditor {
  explicit TestEditor(const MachineSetup& setup = {}) : machine(backend, setup), s(machine) {
    installAppHooks(s);
  }
  TestEditor(const TestEditor&) = delete;
  TestEditor& operator=(const TestEditor&) = delete;

  Backend backend;
  Machine machine;
  EditorState s;
  int32_t textCapacity = 100;  // lines setText makes room for

  // The host's memory must not decide whether an edit fits.
  void plentyOfMemory() { machine.textBudget = int64_t{64} << 20; }

  // Blue background, cyan frame, yellow status line.
  void mainScreenColours(int text, int status = 14) {
    s.colours.colorBackground = 1;
    s.colours.colorText = text;
    s.colours.colorFrame = 3;
    s.colours.colorStatus = status;
  }

  // The main screen as most tests have it: memory enough, the settings
  // read, margins 0..60, the status line on top, a ruler without tab stops,
  // white text on blue.
  void plainMainScreen() {
    plentyOfMemory();
    s.configRead = true;
    margins(0, 60);
    statusRows(true);
    plainRuler();
    mainScreenColours(7);
  }

  // White key names; indicators and dialogs black on light grey.
  void dialogColours() {
    s.colours.colorKeyName = 15;
    s.colours.colorIndicatorFg = 0;
    s.colours.colorIndicatorBg = 7;
    s.colours.colorDialogFg = 0;
    s.colours.colorDialogBg = 7;
  }

  // A ruler without tab stops.
  void plainRuler() { s.layout.rulerLine = std::string(80, '~'); }

  // Status line at the top (text rows 4..23) or at the bottom (2..21).
  void statusRows(bool top) { setStatusPosition(s, top); }

  void margins(int lm, int rm) {
    s.layout.leftMargin = lm;
    s.layout.rightMargin = rm;
  }

  void setText(const Lines& lines) { setText(lines, textCapacity); }
  void setText(const Lines& lines, int32_t maxLines) {
    // Never fewer lines than given: the text cannot be longer than its room.
    s.text.reset(std::max(maxLines, static_cast<int32_t>(lines.size())));
    for (size_t i = 0; i < lines.size(); ++i) s.text.setLine(static_cast<int32_t>(i + 1), lines[i]);
    s.text.extendTo(static_cast<int32_t>(lines.size()));
  }

  // Cursor on line n at screen column col, the window starting at top.
  void at(int32_t n, int col, int32_t top = 1) {
    s.view.topLine = top;
    s.view.curLine = n;
    s.view.curCol = col;
  }

  Lines text() const {
    Lines v;
    for (int32_t n = 1; n <= s.text.lineCount(); ++n) v.push_back(s.text.line(n));
    return v;
  }
};

template <class Backend = HeadlessBackend>
class EditorTest : public ::testing::Test, public TestEditor<Backend> {
 protected:
  explicit EditorTest(const MachineSetup& setup = {}) : TestEditor<Backend>(setup) {}
};

}  // namespace orv::testing_editor

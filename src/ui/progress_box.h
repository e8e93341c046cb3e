// How far a long piece of work has come. The work calls step() as it goes;
// nothing shows for the first half second, so that quick work stays quiet,
// and then a box in rows 13..16 shows a percentage and a bar, brought up
// to date a few times a second. Work that may be broken off (a load, a
// replace) says so: the box then names Esc, and step() looks at the
// keyboard without waiting and returns false from the Esc on. Other input
// that arrives meanwhile is kept for the key waits after the work.
//
// Every time is read from the machine's steady clock, so that tests drive
// the box with a clock of their own.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/editor_state.h"
#include "ui/box.h"
#include "ui/dialog_scope.h"

namespace orv {

// The box: the label and the percentage in its first row, the bar below.
constexpr Box kProgressBox = messageBox(13, 42, 4);

class ProgressBox {
 public:
  static constexpr double kShowAfter = 0.5;   // seconds of work before the box shows
  static constexpr double kRedrawEvery = 0.2;  // seconds between updates
  static constexpr double kLookEvery = 0.02;   // seconds between looks at the keyboard

  // label: what is going on ("Die Datei wird geladen ..."), at most 32
  // characters. stride: how many steps go by between looks at the clock,
  // for work that steps very often (a step per line).
  ProgressBox(EditorState& s, std::string label, bool cancellable, int stride = 1);
  ~ProgressBox();
  ProgressBox(const ProgressBox&) = delete;
  ProgressBox& operator=(const ProgressBox&) = delete;

  // done of total units are through. False once the work is to stop.
  bool step(int64_t done, int64_t total) {
    if (cancelled_) return false;
    if (--countdown_ > 0) return true;
    countdown_ = stride_;
    return check(done, total);
  }
  bool cancelled() const { return cancelled_; }
  bool shown() const { return scope_.has_value(); }

 private:
  EditorState& s_;
  const std::string label_;
  const bool cancellable_;
  const int stride_;
  int countdown_;
  double start_;
  double lastDrawn_ = 0;
  double lastLook_ = 0;
  int lastPercent_ = -1;
  bool cancelled_ = false;
  std::optional<DialogScope> scope_;

  bool check(int64_t done, int64_t total);
  void open();
  void draw(int percent);
  void lookForEsc();
};

// The whole percent of done of total (0 while the total is unknown), and
// a bar of width cells that is percent full.
int progressPercent(int64_t done, int64_t total);
std::string progressBar(int percent, int width);

}  // namespace orv

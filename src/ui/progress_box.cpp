#include "ui/progress_box.h"

#include <algorithm>
#include <utility>

#include "core/display.h"
#include "platform/machine/keys.h"
#include "ui/click_zones.h"
#include "ui/window_services.h"

namespace orv {

namespace {

constexpr int kBarWidth = 38;
constexpr int kLabelWidth = 32;
// Input looked at per visit, so that a stream of mouse reports cannot
// hold the work up.
constexpr int kEventsPerLook = 8;

ClickZones progressZones(bool cancellable) {
  if (!cancellable) return {};
  return {zoneOver(kProgressBox.closeBox(), keys::kEsc)};
}

}  // namespace

int progressPercent(int64_t done, int64_t total) {
  if (total <= 0 || done <= 0) return 0;
  if (done >= total) return 100;
  // In doubles: done * 100 may not fit for a file of exabytes, and the
  // precision lost is far below one percent.
  return std::clamp(static_cast<int>(static_cast<double>(done) * 100.0 / static_cast<double>(total)), 0, 100);
}

std::string progressBar(int percent, int width) {
  const int full = std::clamp(percent, 0, 100) * width / 100;
  return std::string(static_cast<size_t>(full), '\xDB') + std::string(static_cast<size_t>(width - full), '\xB0');
}

ProgressBox::ProgressBox(EditorState& s, std::string label, bool cancellable, int stride)
    : s_(s),
      label_(std::move(label)),
      cancellable_(cancellable),
      stride_(std::max(stride, 1)),
      countdown_(1),
      start_(s.machine.steadySeconds()) {}

ProgressBox::~ProgressBox() {
  if (!scope_) return;
  scope_.reset();
  // The work went on under the box: what the rows give back may be older
  // than the text.
  markWindowCovered(s_);
}

bool ProgressBox::check(int64_t done, int64_t total) {
  const double now = s_.machine.steadySeconds();
  if (!scope_) {
    if (now - start_ < kShowAfter) return true;
    open();
  }
  const int percent = progressPercent(done, total);
  if (percent != lastPercent_ && (lastPercent_ < 0 || now - lastDrawn_ >= kRedrawEvery)) {
    draw(percent);
    lastDrawn_ = now;
  }
  // A look at the terminal costs far more than a step: a few dozen a
  // second answer Esc at once.
  if (cancellable_ && now - lastLook_ >= kLookEvery) {
    lastLook_ = now;
    lookForEsc();
  }
  return !cancelled_;
}

void ProgressBox::open() {
  scope_.emplace(s_, s_.helpTopic, progressZones(cancellable_), rowsOf(kProgressBox));
  Screen& sc = s_.screen();
  sc.color(s_.colours.colorDialogFg, s_.colours.colorDialogBg);
  drawBoxFrame(s_, kProgressBox);
  if (cancellable_) {
    sc.printAt(kProgressBox.top, kProgressBox.closeBox().left, "[\xF0]");
    sc.printAt(kProgressBox.bottom(), kProgressBox.left + 4, " Esc bricht ab ");
  }
  sc.printAt(kProgressBox.top, kProgressBox.left + 9, " Hinweis ");
  sc.showCursor(false);
}

void ProgressBox::draw(int percent) {
  lastPercent_ = percent;
  Screen& sc = s_.screen();
  sc.color(s_.colours.colorDialogFg, s_.colours.colorDialogBg);
  // The label, then the figure right-aligned: "  ... 42 %  ".
  std::string row = "  " + label_.substr(0, kLabelWidth);
  const std::string figure = std::to_string(percent) + " %  ";
  row.resize(static_cast<size_t>(kProgressBox.width - 4) - figure.size(), ' ');
  sc.printAt(kProgressBox.top + 1, kProgressBox.left + 2, row + figure);
  sc.printAt(kProgressBox.top + 2, kProgressBox.left + 2, "  " + progressBar(percent, kBarWidth) + "  ");
  s_.machine.present();
}

void ProgressBox::lookForEsc() {
  Backend& in = s_.machine.backend;
  for (int i = 0; i < kEventsPerLook; ++i) {
    InputEvent ev = in.poll(0);
    switch (ev.kind) {
      case InputEvent::Kind::None:
        return;
      case InputEvent::Kind::Key:
        if (ev.key.code == keys::kEsc) {
          cancelled_ = true;
          return;
        }
        s_.machine.holdInput(std::move(ev));
        break;
      case InputEvent::Kind::Mouse: {
        const MouseState m = in.mouse();
        if ((m.buttons & 1) == 0) break;
        const std::optional<KeyPress> hit = hitZone(s_, s_.clickZones, m.y / 8 + 1, m.x / 8 + 1);
        if (hit && hit->key == keys::kEsc) {
          cancelled_ = true;
          return;
        }
        break;
      }
      case InputEvent::Kind::Paste:
        s_.machine.holdInput(std::move(ev));
        break;
      case InputEvent::Kind::Hangup:
      case InputEvent::Kind::Terminate:
        // The work stops at once; the wait after it ends the editor.
        s_.machine.holdInput(std::move(ev));
        cancelled_ = true;
        return;
    }
  }
}

}  // namespace orv

#include "platform/machine/headless_backend.h"

#include <cmath>

namespace orv {

namespace {

constexpr double kDaySeconds = 86400.0;

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar,
// counted in 400-year eras that begin on 1 March so that the leap day is
// the last day of a year.
long long daysFromCivil(int year, int month, int day) {
  const long long y = static_cast<long long>(year) - (month <= 2 ? 1 : 0);
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yearOfEra = y - era * 400;
  const long long m = month > 2 ? month - 3 : month + 9;
  const long long dayOfYear = (153 * m + 2) / 5 + day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void civilFromDays(long long days, int& year, int& month, int& day) {
  const long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long dayOfEra = z - era * 146097;
  const long long yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long mp = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

HeadlessBackend::HeadlessBackend() { setTime(2026, 12, 22, 10, 30); }

void HeadlessBackend::setScript(const std::vector<ScriptStep>& steps) {
  steps_.assign(steps.begin(), steps.end());
}

void HeadlessBackend::pushKey(const KeyEvent& key) {
  ScriptStep step;
  step.kind = ScriptStep::Kind::Key;
  step.key = key;
  steps_.push_back(step);
}

void HeadlessBackend::setTime(int year, int month, int day, int hour, int minute, double second) {
  epochDay_ = daysFromCivil(year, month, day);
  seconds_ = 0;
  advance(hour * 3600.0 + minute * 60.0 + second);
}

void HeadlessBackend::advance(double seconds) {
  if (seconds > 0) steady_ += seconds;
  seconds_ += seconds;
  const double days = std::floor(seconds_ / kDaySeconds);
  if (days != 0) {
    epochDay_ += static_cast<long long>(days);
    seconds_ -= days * kDaySeconds;
  }
}

void HeadlessBackend::present(const VideoMemory& video, const CursorState& cursor) {
  lastVideo = video;
  lastCursor = cursor;
  ++presents;
}

void HeadlessBackend::presentGraphics(const GraphicsScreen& picture) {
  lastGraphics = picture;
  graphicsShown = true;
  ++graphicsPresents;
}

void HeadlessBackend::endGraphics() { graphicsShown = false; }

InputEvent HeadlessBackend::poll(int /*timeoutMs*/) {
  // A click holds its buttons down until the script goes on to something
  // other than the mouse, so that a drag can be written as several mouse
  // steps while a plain click is not read again by the next key wait.
  if (releasePending_ && (steps_.empty() || steps_.front().kind != ScriptStep::Kind::Mouse)) {
    mouse_.buttons = 0;
    releasePending_ = 0;
  }
  if (steps_.empty()) {
    if (idlePolls > 0) {
      --idlePolls;
      return {};
    }
    throw ScriptFinished{};
  }
  ScriptStep step = steps_.front();
  steps_.pop_front();
  InputEvent ev;
  switch (step.kind) {
    case ScriptStep::Kind::Key:
      ev.kind = InputEvent::Kind::Key;
      ev.key = step.key;
      break;
    case ScriptStep::Kind::Text: {
      // Typed text arrives key by key; the later characters wait in front of
      // the rest of the script.
      const std::vector<KeyCode> keys = textKeys(step.text);
      for (size_t i = keys.size(); i > 1; --i) {
        ScriptStep k;
        k.key.code = keys[i - 1];
        steps_.push_front(k);
      }
      if (keys.empty()) return poll(0);  // nothing to type: next step
      ev.kind = InputEvent::Kind::Key;
      ev.key.code = keys[0];
      break;
    }
    case ScriptStep::Kind::Wait:
      advance(step.seconds);
      break;
    case ScriptStep::Kind::Mouse:
      mouse_.x = (step.col - 1) * 8;
      mouse_.y = (step.row - 1) * 8;
      mouse_.buttons = step.buttons;
      releasePending_ = step.buttons != 0 ? 1 : 0;
      ev.kind = InputEvent::Kind::Mouse;
      break;
  }
  return ev;
}

LocalDateTime HeadlessBackend::now() const {
  LocalDateTime t;
  civilFromDays(epochDay_, t.year, t.month, t.day);
  t.secondsSinceMidnight = seconds_;
  const int whole = static_cast<int>(seconds_);
  t.hour = whole / 3600;
  t.minute = whole / 60 % 60;
  return t;
}

void HeadlessBackend::tone(int hz, int /*ms*/) { tones.push_back(hz); }

}  // namespace orv

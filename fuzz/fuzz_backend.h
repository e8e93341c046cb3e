// The headless machine for the fuzz targets: every key wait is answered at
// once (message boxes, questions), and a run that keeps asking ends.
#pragma once
#include <stdexcept>

#include "platform/machine/headless_backend.h"

namespace orv::fuzzing {

struct TooManyKeys {};

class AnsweringBackend : public HeadlessBackend {
 public:
  explicit AnsweringBackend(std::string answer = "J") : answer_(std::move(answer)) {}
  InputEvent poll(int) override {
    if (++polls_ > 1000) throw TooManyKeys{};
    InputEvent ev;
    ev.kind = InputEvent::Kind::Key;
    ev.key.code = answer_;
    return ev;
  }

 private:
  std::string answer_;
  int polls_ = 0;
};

}  // namespace orv::fuzzing

/*
 * Default pause that blocks the calling thread.
 */
#include "platform/machine/backend.h"

#include <time.h>

namespace orv {

void Backend::pause(double seconds) {
  if (seconds <= 0) return;
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(seconds);
  ts.tv_nsec = static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9);
  // When a signal interrupts it, nanosleep leaves the remaining time in ts, so sleeping resumes
  // there.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace orv

// The ways out of the running editor that unwind to the app layer instead of
// exiting from deep inside: the end of the program, a restart (new or loaded
// document) and a terminal that is gone.
#pragma once
#include "core/editor_state.h"

namespace orv {

struct ProgramEnd {
  int status = 0;
};
struct RestartRequest {
  CarriedValues carried;
};
// The terminal hung up or the system asks the editor to end. Nobody can
// answer a question any more; the app layer saves what it can.
struct TerminalLost {};

[[noreturn]] inline void restartEditor(const CarriedValues& carried) { throw RestartRequest{carried}; }

}  // namespace orv

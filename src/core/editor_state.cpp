#include "core/editor_state.h"

namespace orv {

int64_t freeTextMemory(const EditorState& s) {
  return s.machine.textBudget - s.buffer.bytesUsed();
}

bool hasRoom(const EditorState& s) { return freeTextMemory(s) >= 15000; }

}  // namespace orv

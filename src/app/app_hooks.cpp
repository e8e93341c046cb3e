#include "app/app_hooks.h"

#include "accessories/screen_saver.h"
#include "app/main_loop.h"
#include "app/main_screen_clicks.h"
#include "edit/undo.h"

namespace orv {

void installAppHooks(EditorState& s) {
  s.hooks.hotKey = runHotKey;
  // A click can change the text on its own (dragging a margin re-breaks
  // it): one undo step.
  s.hooks.mainScreenClick = [](EditorState& st, KeyCode& key, int row, int col) {
    UndoStepScope step(st, false);
    mainScreenClick(st, key, row, col);
  };
  s.hooks.clockTick = screenSaverTick;
}

}  // namespace orv

#include "app/app_hooks.h"

#include "accessories/screen_saver.h"
#include "app/main_loop.h"
#include "app/main_screen_clicks.h"

namespace orv {

void installAppHooks(EditorState& s) {
  s.hooks.hotKey = runHotKey;
  s.hooks.mainScreenClick = mainScreenClick;
  s.hooks.clockTick = screenSaverTick;
}

}  // namespace orv

#pragma once
#include "viewer/viewer_state.h"

namespace kob {

// State of the command loop, kept for the whole loop.
struct LoopState {
  i16 key = 0;
  i16 previous_shift = 0;
  i16 current_shift = 0;
  i16 preset_switch = 1;  // 1: the next Alt gives preset B, 0: preset A
  i16 rescan = 0;
  i16 ctrl_set = 0;  // 1: the function keys run the CTRL SWITCH set
};

// Everything the command loop works on. It hands the activities below it
// its main-screen drawing, with which they end.
struct LoopScreen : ViewerScreen {
  explicit LoopScreen(const host::Bindings& bindings);

  LoopState loop;
};

}  // namespace kob

#pragma once
#include "loop/loop_state.h"

namespace kob {

// All the program's state of one run, on the platform it runs on: the last
// link of the chain of contexts (Platform, Screen in ui/, PanelScreen in
// panel/, ViewerScreen in viewer/, LoopScreen in loop/). Each operation takes
// the lowest link that holds what it touches.
struct Kob : LoopScreen {
  using LoopScreen::LoopScreen;
};

}  // namespace kob

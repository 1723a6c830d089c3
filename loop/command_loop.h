/*
 * Declares the main loop, which returns once Esc is pressed.
 */
#pragma once
#include "loop/loop_state.h"

namespace kob {

void command_loop(LoopScreen& k);

}  // namespace kob

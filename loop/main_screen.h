#pragma once
#include "loop/loop_state.h"

namespace kob {

void draw_main_screen(LoopScreen& k);

// The pieces of the main screen that the command loop redraws on its own.
void print_status_text(LoopScreen& k);  // line 2 from column 24
void print_shift_text(LoopScreen& k);   // line 1 from column 45, to the end of the line

}  // namespace kob

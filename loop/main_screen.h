#pragma once
#include "app/kob.h"

namespace kob {

void draw_main_screen(Kob& k);

// A colour pair as one attribute byte for direct writes, and as console colours.
int pair_attr(const ColorPair& p);
void use_colors(Kob& k, const ColorPair& p);

// The pieces of the main screen that the command loop redraws on its own.
void print_status_text(Kob& k);  // line 2 from column 24
void print_shift_text(Kob& k);   // line 1 from column 45, to the end of the line

}  // namespace kob

#pragma once
#include "app/kob.h"

namespace kob {

// Drawing primitives. put_cell and draw_frame take 0-based screen cells,
// put_text_direct 1-based ones.
void set_colors(Kob& k, int fg, int bg);
void beep(Kob& k, int freq, int length);
void put_cell(Kob& k, int column, int row, int ch);
void draw_frame(Kob& k, int x1, int y1, int x2, int y2, int fg, int bg, int kind);
void put_text_direct(Kob& k, int column, int row, int attr, const char* text);
int random_below(Kob& k, int n);

}  // namespace kob

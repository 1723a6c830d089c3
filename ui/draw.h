#pragma once

namespace kob {

struct Platform;

// Drawing primitives. put_cell and draw_frame take 0-based screen cells,
// put_text_direct 1-based ones.
void set_colors(Platform& pf, int fg, int bg);
void beep(Platform& pf, int freq, int length);
void put_cell(Platform& pf, int column, int row, int ch);
void draw_frame(Platform& pf, int x1, int y1, int x2, int y2, int fg, int bg, int kind);
void put_text_direct(Platform& pf, int column, int row, int attr, const char* text);
int random_below(Platform& pf, int n);

}  // namespace kob

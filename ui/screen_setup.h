/*
 * screen_init brings screen, keyboard, break handling and random numbers to their starting state.
 */
#pragma once

namespace kob {

struct Platform;
struct Screen;

void screen_init(Screen& k);
void set_line_mode(Platform& pf, int mode);
void set_cursor_shape(Platform& pf, int kind);
void set_typematic(Platform& pf, int kind);
int break_handler();
void seed_random(Platform& pf);

}  // namespace kob

/*
 * Calling these changes no state: the bodies are empty, and break_handler returns a constant 1.
 */
#pragma once
#include "app/kob.h"

namespace kob {

void screen_init(Kob& k);
void set_line_mode(Kob& k, int mode);
void set_cursor_shape(Kob& k, int kind);
void set_typematic(Kob& k, int kind);
int break_handler();
void seed_random(Kob& k);

}  // namespace kob

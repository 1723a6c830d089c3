// Not built yet: these keep their place until their work lands.
#include "app/screen_setup.h"

namespace kob {

void screen_init(Kob&) {}
void set_line_mode(Kob&, int) {}
void set_cursor_shape(Kob&, int) {}
void set_typematic(Kob&, int) {}
int break_handler() { return 1; }
void seed_random(Kob&) {}

}  // namespace kob

// Not built yet: these keep their place until their work lands.
#include "loop/main_screen.h"

namespace kob {

void draw_main_screen(Kob&) {}

}  // namespace kob

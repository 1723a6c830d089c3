#pragma once
#include "app/kob.h"

namespace kob {

void draw_main_screen(Kob& k);

}  // namespace kob

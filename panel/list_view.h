#pragma once
#include "app/kob.h"

namespace kob {

void draw_list(Kob& k);
void draw_selected_row(Kob& k, int attr);

}  // namespace kob

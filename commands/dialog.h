#pragma once
#include "app/kob.h"

namespace kob {

void open_dialog(Kob& k);
int wait_choice(Kob& k);  // 27, 13 or 32
// The closing step: the cells under the dialog come back.
void close_dialog(Kob& k);

}  // namespace kob

#pragma once
#include "app/kob.h"

namespace kob {

void clear_table(Kob& k);
void scan_directory(Kob& k);

}  // namespace kob

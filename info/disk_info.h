#pragma once
#include "app/kob.h"

namespace kob {

void show_disk_info(Kob& k);

}  // namespace kob

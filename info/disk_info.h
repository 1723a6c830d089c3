#pragma once
#include "ui/screen.h"

namespace kob {

void show_disk_info(Screen& k);

}  // namespace kob

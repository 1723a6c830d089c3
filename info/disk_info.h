#pragma once

namespace kob {

struct Screen;

void show_disk_info(Screen& k);

}  // namespace kob

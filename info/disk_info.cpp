// Not built yet: these keep their place until their work lands.
#include "info/disk_info.h"

namespace kob {

void show_disk_info(Kob&) {}

}  // namespace kob

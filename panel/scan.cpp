// Not built yet: these keep their place until their work lands.
#include "panel/scan.h"

namespace kob {

void clear_table(Kob&) {}
void scan_directory(Kob&) {}

}  // namespace kob

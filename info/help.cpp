// Not built yet: these keep their place until their work lands.
#include "info/help.h"

namespace kob {

void show_help(Kob&) {}

}  // namespace kob

// Not built yet: these keep their place until their work lands.
#include "loop/command_loop.h"

namespace kob {

void command_loop(Kob&) {}

}  // namespace kob

// Not built yet: these keep their place until their work lands.
#include "commands/shell_launch.h"

namespace kob {

void shell_prompt(Kob&) {}
void launch_entry(Kob&) {}

}  // namespace kob

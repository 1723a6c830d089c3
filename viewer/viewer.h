#pragma once
#include "app/kob.h"

namespace kob {

void view_file(Kob& k);
// Returns whether it printed.
bool print_cmd(Kob& k);

}  // namespace kob

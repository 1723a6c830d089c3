#pragma once
#include "app/kob.h"

namespace kob {

void command_loop(Kob& k);

}  // namespace kob

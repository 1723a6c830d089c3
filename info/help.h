#pragma once
#include "app/kob.h"

namespace kob {

void show_help(Kob& k);

}  // namespace kob

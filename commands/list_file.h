#pragma once
#include "app/kob.h"

namespace kob {

void save_list_file(Kob& k);

}  // namespace kob

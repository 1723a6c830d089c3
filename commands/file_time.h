#pragma once
#include "app/kob.h"

namespace kob {

void edit_file_time(Kob& k);

}  // namespace kob

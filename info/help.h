#pragma once
#include "ui/screen.h"

namespace kob {

void show_help(Screen& k);

}  // namespace kob

#pragma once
#include "app/kob.h"

namespace kob {

// Line and number input at the cursor of the current window.
void read_line(Kob& k, char* buffer, int field_length);
i16 read_number(Kob& k);

}  // namespace kob

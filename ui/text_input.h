#pragma once
#include "platform/types.h"

namespace kob {

struct Platform;

// Line and number input at the cursor of the current window.
void read_line(Platform& pf, char* buffer, int field_length);
i16 read_number(Platform& pf);

}  // namespace kob

#pragma once
#include "platform/types.h"

namespace kob {

// Where reading resumes when the user goes back from a page that ended at
// host position end. Positions past 2 GiB are kept whole.
int64_t back_position(int64_t end);

// The 32-bit figure the status line gives for a host position.
i32 shown_position(int64_t pos);

}  // namespace kob

#pragma once
#include "viewer/viewer_state.h"

namespace kob {

void view_file(ViewerScreen& k);
// Returns whether it printed.
bool print_cmd(ViewerScreen& k);

}  // namespace kob

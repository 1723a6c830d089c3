#pragma once
#include "viewer/viewer_state.h"

namespace kob {

void shell_prompt(ViewerScreen& k);
// The launch step for the selected entry, after Enter's directory branches
// found it is not a directory. True when the listing must be scanned again.
bool launch_entry(ViewerScreen& k);

}  // namespace kob

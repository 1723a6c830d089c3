#pragma once
#include "app/kob.h"

namespace kob {

void shell_prompt(Kob& k);
// The launch step for the selected entry, after Enter's directory branches
// found it is not a directory; sets the loop's rescan flag where it must.
void launch_entry(Kob& k);

}  // namespace kob

#pragma once
#include "app/kob.h"

namespace kob {

void archive_cmd(Kob& k);
void unarchive_cmd(Kob& k);
void hide_cmd(Kob& k);
void unhide_cmd(Kob& k);
void protect_cmd(Kob& k);
void unprotect_cmd(Kob& k);
void system_cmd(Kob& k);
void unsystem_cmd(Kob& k);

}  // namespace kob

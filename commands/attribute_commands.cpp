// Not built yet: these keep their place until their work lands.
#include "commands/attribute_commands.h"

namespace kob {

void archive_cmd(Kob&) {}
void unarchive_cmd(Kob&) {}
void hide_cmd(Kob&) {}
void unhide_cmd(Kob&) {}
void protect_cmd(Kob&) {}
void unprotect_cmd(Kob&) {}
void system_cmd(Kob&) {}
void unsystem_cmd(Kob&) {}

}  // namespace kob

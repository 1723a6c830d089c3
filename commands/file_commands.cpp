// Not built yet: these keep their place until their work lands.
#include "commands/file_commands.h"

namespace kob {

void change_drive_cmd(Kob&) {}
void rename_cmd(Kob&) {}
void delete_cmd(Kob&) {}
void mkdir_cmd(Kob&) {}
void rmdir_cmd(Kob&) {}
void copy_cmd(Kob&) {}

}  // namespace kob

#pragma once
#include "app/kob.h"

namespace kob {

void change_drive_cmd(Kob& k);
void rename_cmd(Kob& k);
void delete_cmd(Kob& k);
void mkdir_cmd(Kob& k);
void rmdir_cmd(Kob& k);
void copy_cmd(Kob& k);

}  // namespace kob

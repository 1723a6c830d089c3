// Not built yet: these keep their place until their work lands.
#include "commands/file_time.h"

namespace kob {

void edit_file_time(Kob&) {}

}  // namespace kob

// Not built yet: these keep their place until their work lands.
#include "commands/list_file.h"

namespace kob {

void save_list_file(Kob&) {}

}  // namespace kob

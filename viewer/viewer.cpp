// Not built yet: these keep their place until their work lands.
#include "viewer/viewer.h"

namespace kob {

void view_file(Kob&) {}
bool print_cmd(Kob&) { return false; }

}  // namespace kob

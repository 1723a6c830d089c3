// Not built yet: these keep their place until their work lands.
#include "commands/dialog.h"

namespace kob {

void open_dialog(Kob&) {}
int wait_choice(Kob&) { return 27; }
void close_dialog(Kob&) {}

}  // namespace kob

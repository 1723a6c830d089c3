// Not built yet: these keep their place until their work lands.
#include "app/entry.h"

namespace kob {

int kob_main(Kob&, int, const char* const*) { return 0; }

}  // namespace kob
